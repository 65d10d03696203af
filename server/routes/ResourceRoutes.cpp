// S03: picture uploads. Only pictures are kept, recognised by their own magic
// bytes (never by the name or the part's type), stored under a generated name
// and served by F04 with the type found here.

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "core/Origin.h"
#include "shapes/Shapes.h"
#include "store/Db.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>
#include <httplib.h>
#include <optional>

namespace standin {

namespace {

// Equals 10485760 bytes. The check below uses "greater than", so a file of exactly that size is
// still accepted.
constexpr qint64 kMaxUploadBytes = 10 * 1024 * 1024;
constexpr int kPictureResource = 3;
constexpr qsizetype kMaxNameLength = 120;

struct PictureType
{
    QString mime;
    QString extension;
};

// Picks the type from the leading bytes alone and answers nullopt when no signature matches, which
// the upload handler turns into a 415. The extension returned here ends up in the stored file
// name, so a new type needs both strings.
std::optional<PictureType> sniffPicture(const std::string &bytes)
{
    // The length test has to come first: std::string::compare throws when the position lies past
    // the end. A 4-byte "RIFF" checked for "WEBP" at 8 fails on 4 >= 12 and is simply no match.
    const auto startsWith = [&bytes](std::string_view prefix, size_t at = 0) {
        return bytes.size() >= at + prefix.size() && bytes.compare(at, prefix.size(), prefix) == 0;
    };
    if (startsWith(std::string_view("\xFF\xD8\xFF", 3)))
        return PictureType{QStringLiteral("image/jpeg"), QStringLiteral("jpg")};
    if (startsWith(std::string_view("\x89PNG\r\n\x1A\n", 8)))
        return PictureType{QStringLiteral("image/png"), QStringLiteral("png")};
    if (startsWith("GIF87a") || startsWith("GIF89a"))
        return PictureType{QStringLiteral("image/gif"), QStringLiteral("gif")};
    // RIFF is a container shared with other formats, so both marks are needed. Bytes 4 to 7 hold a
    // length that varies per file and are skipped; a WAV file has "WAVE" at offset 8 and is
    // refused.
    if (startsWith("RIFF") && startsWith("WEBP", 8))
        return PictureType{QStringLiteral("image/webp"), QStringLiteral("webp")};
    return std::nullopt;
}

// The uploaded name is kept as metadata only: its last path segment, without
// control characters, at most 120 characters.
QString sanitisedName(const std::string &raw)
{
    QString name = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    // Both separators count, whatever system the name came from: "C:\pics/cat.png" becomes
    // "cat.png". With neither present the result is -1 and the name stays whole.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    QString clean;
    // Format characters go as well as control characters, since they are invisible and some, such
    // as the right-to-left override, change how a name reads on screen.
    for (const QChar c : std::as_const(name)) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean.append(c);
    }
    // Trimming comes before the cut, so leading blanks do not use up the limit. The length is in
    // UTF-16 units; a character outside the basic plane counts as two.
    clean = clean.trimmed().left(kMaxNameLength);
    // A raw name such as "photos/" has nothing left after its last slash and ends here too.
    if (clean.isEmpty() || clean == QStringLiteral(".") || clean == QStringLiteral(".."))
        return QStringLiteral("upload");
    return clean;
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// The checks run from sign-in through presence, emptiness and size to type, and nothing is written
// to disk or database until all have passed.
void createAppResource(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    if (!req.is_multipart_form_data() || !req.has_file("file"))
        throwValidation(QStringLiteral("缺少文件"));
    const httplib::MultipartFormData part = req.get_file_value("file");
    if (part.content.empty())
        throwValidation(QStringLiteral("文件为空"));
    if (qint64(part.content.size()) > kMaxUploadBytes)
        throwError(413, QStringLiteral("PayloadTooLarge"), QStringLiteral("文件过大"));
    const std::optional<PictureType> type = sniffPicture(part.content);
    // The handler relies on throwError not returning, because type is dereferenced from here on.
    if (!type)
        throwError(415, QStringLiteral("UnsupportedMediaType"), QStringLiteral("仅支持图片文件"));

    // Built from a fresh UUID and the detected extension; no part of the client's file name
    // reaches the path.
    const QString storedName = newUuid() + u'.' + type->extension;
    // Succeeds when the directory already exists. A failure is not tested here but shows up as a
    // failed open below.
    QDir().mkpath(uploadDir());
    // QSaveFile writes to a temporary file and moves it into place on commit, so a half-written
    // picture never appears under its final name.
    QSaveFile file(uploadDir() + u'/' + storedName);
    if (!file.open(QIODevice::WriteOnly) || file.write(part.content.data(), qint64(part.content.size())) < 0
        || !file.commit())
        throw std::runtime_error("cannot store an upload");

    // The row id is a second UUID, unrelated to the one in the file name. The row written below is
    // what links the two.
    const QString id = newUuid();
    const QString name = sanitisedName(part.filename);
    const QString created = nowIso();
    exec(QStringLiteral("INSERT INTO resources (id, owner_id, stored_name, mime, size, original_name, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {id, userId, storedName, type->mime, qint64(part.content.size()), name, created});
    // The insert must come before this, because uploadPath finds the address by reading the new
    // row back.
    sendJson(res, QJsonObject{
                      {QStringLiteral("id"), id},
                      {QStringLiteral("fullUrl"), publicUrl(shapes::uploadPath(id))},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("mimeType"), type->mime},
                      {QStringLiteral("size"), qint64(part.content.size())},
                      {QStringLiteral("resourceType"), kPictureResource},
                      {QStringLiteral("creationTime"), created},
                  });
}

void installResourceRoutes(RouteContext &context)
{
    addRoute(context, Method::Post, apiPath(QStringLiteral("resource/create-app-resource")), &createAppResource);
}

// Initialising this constant is what calls registerRoutes. The route itself is added later, when
// installResourceRoutes is called with a context.
const bool resourceRegistered = registerRoutes("resources", 63, &installResourceRoutes);

} // namespace

} // namespace standin
