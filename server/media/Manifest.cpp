/*
 * Looks up media by relative name: sizes and durations come from the manifests, paths from the
 * disk. Both folders must be set before the first call to mediaManifest, which keeps what it read
 * for the rest of the run, whereas mediaFilePath checks the folders anew on each call.
 */
#include "media/Manifest.h"

#include "control/MediaOverride.h"
#include "core/Origin.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdio>

namespace standin {

namespace {

void readManifest(const QString &dir, QHash<QString, MediaFileInfo> &files)
{
    QFile file(dir + QStringLiteral("/manifest.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "heyin-server: no media manifest in %s\n", qPrintable(dir));
        // A missing or unreadable manifest is only logged; the entries already collected stay and
        // the server goes on.
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "heyin-server: unreadable media manifest: %s\n", qPrintable(error.errorString()));
        return;
    }
    for (const QJsonValue &entry : doc.object().value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = entry.toObject();
        // insert replaces an entry with the same path, so the manifest read later wins. A missing
        // number becomes 0.
        files.insert(o.value(QStringLiteral("path")).toString(),
                     {qint64(o.value(QStringLiteral("bytes")).toDouble()), o.value(QStringLiteral("duration")).toDouble()});
    }
}

} // namespace

const QHash<QString, MediaFileInfo> &mediaManifest()
{
    // The initialiser of a local static runs once even if several threads arrive together, and the
    // returned reference stays valid from then on.
    static const QHash<QString, MediaFileInfo> manifest = [] {
        QHash<QString, MediaFileInfo> files;
        readManifest(mediaDir(), files);
        if (!generatedMediaDir().isEmpty())
            readManifest(generatedMediaDir(), files);
        return files;
    }();
    return manifest;
}

QString mediaFilePath(const QString &relative)
{
    // Names come from the store or from a checked path segment; still refuse
    // anything that is not a plain relative name.
    static const QRegularExpression safe(QStringLiteral("^[a-z]+/[A-Za-z0-9._-]+$"));
    // The pattern allows dots, so audio/.. would match it; the second test refuses that, and with
    // it any name containing two dots in a row.
    if (!safe.match(relative).hasMatch() || relative.contains(QStringLiteral("..")))
        return {};
    // Test control may have put another version of the file in its place.
    if (const QString replaced = control::mediaOverridePath(relative); !replaced.isEmpty())
        return replaced;
    if (const QString path = mediaDir() + u'/' + relative; QFileInfo(path).isFile())
        return path;
    if (generatedMediaDir().isEmpty())
        return {};
    const QString made = generatedMediaDir() + u'/' + relative;
    return QFileInfo(made).isFile() ? made : QString();
}

} // namespace standin
