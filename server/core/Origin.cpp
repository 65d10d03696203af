/*
 * Holds the public origin and the folder paths as process-wide values and builds addresses and the
 * upload folder from them on request.
 */
#include "core/Origin.h"

namespace standin {

namespace {
// Written once at start-up before the server listens, then only read.
QString g_origin;
QString g_mediaDir;
QString g_generatedMediaDir;
QString g_dataDir;
} // namespace

void setPublicOrigin(const QString &origin)
{
    // One trailing slash is cut, since publicUrl puts its own slash between the origin and the
    // path.
    g_origin = origin.endsWith(u'/') ? origin.chopped(1) : origin;
}

QString publicOrigin()
{
    return g_origin;
}

QString publicUrl(const QString &path)
{
    if (path.isEmpty())
        return {};
    // A path without a leading slash gets one, so a.png and /a.png give the same address.
    return g_origin + (path.startsWith(u'/') ? path : u'/' + path);
}

void setMediaDir(const QString &dir)
{
    g_mediaDir = dir;
}

QString mediaDir()
{
    return g_mediaDir;
}

void setGeneratedMediaDir(const QString &dir)
{
    g_generatedMediaDir = dir;
}

QString generatedMediaDir()
{
    return g_generatedMediaDir;
}

void setDataDir(const QString &dir)
{
    g_dataDir = dir;
}

QString dataDir()
{
    return g_dataDir;
}

QString uploadDir()
{
    return g_dataDir + QStringLiteral("/uploads");
}

} // namespace standin
