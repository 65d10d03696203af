// Files of the stand-in: episode audio and video (F01, F02), pictures (F03),
// uploads (F04), web pages and documents (F05) and the web-app page (F06).

#include "Json.h"
#include "RouteRegistry.h"
#include "control/TestControl.h"
#include "core/ApiError.h"
#include "core/Http.h"
#include "core/Origin.h"
#include "media/ByteRange.h"
#include "media/Manifest.h"
#include "store/Db.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <httplib.h>
#include <memory>

namespace standin {

namespace {

// Upper limit of one read and one write, so a large video never sits in memory as a whole. An
// unthrottled download moves in steps of this size.
constexpr size_t kChunk = 64 * 1024;

// What differs between the routes that call serveFile. The routes fill it by position, as in
// {"image/png", false, true, false}, so a new or moved field changes the meaning of those lists.
struct ServeOptions
{
    // Borrowed, not copied: the text has to stay alive until serveFile returns. String literals
    // do; the upload route keeps a local string for it.
    const char *contentType;
    bool throttled = false;
    bool cacheable = false;
    bool noSniff = false;
};

// Answers with the file at path, whole or in part. The headers and status are settled here, but
// the bytes are read later, when the library calls the content provider. The caller has to make
// sure that the file exists, since a missing one has size 0 here and would go out as an empty 200.
void serveFile(const httplib::Request &req, httplib::Response &res, const QString &path, const ServeOptions &options)
{
    const QFileInfo info(path);
    const qint64 size = info.size();
    // Validators, so that a client resuming a download notices a new version.
    const QDateTime modified = info.lastModified().toUTC();
    // Size and modification time in milliseconds, inside the quotes that HTTP requires: 1000 bytes
    // changed at 1700000000000 give "1000-1700000000000". A rewrite of the same length still
    // changes the tag through its time.
    const std::string etag = '"' + std::to_string(size) + '-' + std::to_string(modified.toMSecsSinceEpoch()) + '"';
    const std::string lastModified =
        QLocale::c().toString(modified, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString();
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", lastModified);
    // A Range with an If-Range that names another version gets the whole file.
    const std::string ifRange = req.get_header_value("If-Range");
    // Either validator sent earlier is accepted in If-Range, compared as exact text. Without
    // If-Range the Range header is applied as it stands.
    const bool sameVersion = ifRange.empty() || ifRange == etag || ifRange == lastModified;
    const ByteRange range = sameVersion ? decideRange(req.get_header_value("Range"), size) : ByteRange{ByteRange::Whole, 0, size};
    // The library would slice the body again from its own parse of the header
    // (without checking it against the length); the range is applied here only.
    const_cast<httplib::Request &>(req).ranges.clear();
    res.set_header("Accept-Ranges", "bytes");
    if (options.cacheable)
        res.set_header("Cache-Control", "max-age=86400");
    if (options.noSniff)
        res.set_header("X-Content-Type-Options", "nosniff");
    // The validators are already set at this point, but there is no body. The "*" form of
    // Content-Range tells the client the real size, so it can ask again within it.
    if (range.kind == ByteRange::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    res.status = range.kind == ByteRange::Partial ? 206 : 200;
    // Content-Range names the last byte inclusively, hence the minus one: offset 100 and length 50
    // of a 1000-byte file give "bytes 100-149/1000".
    if (range.kind == ByteRange::Partial) {
        res.set_header("Content-Range", "bytes " + std::to_string(range.offset) + '-'
                                            + std::to_string(range.offset + range.length - 1) + '/'
                                            + std::to_string(size));
    }
    // An empty file has nothing to stream, so it gets an ordinary empty body and the file is never
    // opened.
    if (range.length == 0) {
        res.set_content(std::string(), options.contentType);
        return;
    }
    // Shared, because the provider outlives this function and is stored as a copyable function
    // object, while a QFile cannot be copied. The file closes when the last copy of the provider
    // is gone.
    auto file = std::make_shared<QFile>(path);
    const qint64 start = range.offset;
    const bool throttled = options.throttled;
    // The library calls the provider repeatedly until the announced length is sent. Its offset
    // counts from the start of this body, not of the file, so the start of the range is added
    // before each seek.
    res.set_content_provider(size_t(range.length), options.contentType,
                             [file, start, throttled](size_t offset, size_t length, httplib::DataSink &sink) {
                                 // Opened by the first call and kept open for the following ones.
                                 // Returning false ends the transfer, as no error status can be
                                 // sent once the headers are out.
                                 if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
                                     return false;
                                 // Asked anew for each chunk, so a changed throttle also affects
                                 // downloads already running. Zero or less means full speed.
                                 const qint64 rate = throttled ? control::throttle() : 0;
                                 size_t chunk = kChunk;
                                 // About a twentieth of a second of data per chunk keeps the flow
                                 // even. At 100000 bytes per second that is 5000 bytes; at 2000
                                 // the lower bound gives 512, and at 2000000 the upper bound gives
                                 // 65536.
                                 if (rate > 0)
                                     chunk = size_t(qBound<qint64>(512, rate / 20, qint64(kChunk)));
                                 chunk = std::min(chunk, length);
                                 if (!file->seek(start + qint64(offset)))
                                     return false;
                                 const QByteArray bytes = file->read(qint64(chunk));
                                 // The length was promised from the size measured earlier. If the
                                 // file has shrunk since or the read fails, the transfer is broken
                                 // off instead of calling again without progress.
                                 if (bytes.isEmpty())
                                     return false;
                                 if (!sink.write(bytes.constData(), size_t(bytes.size())))
                                     return false; // the client went away
                                 // The pause follows from the bytes really read, so the rate also
                                 // holds where the chunk size was clamped: 5000 bytes at 100000
                                 // per second wait 50 ms, 512 bytes at 2000 wait 256 ms. It blocks
                                 // the thread that serves this response.
                                 if (rate > 0)
                                     QThread::msleep(ulong(qint64(bytes.size()) * 1000 / rate));
                                 return true;
                             });
}

// The Content-Type of an audio file by its ending; null for none we serve.
const char *audioType(const QString &path)
{
    // Built once, on the first call. The keys are lower case and compared exactly, so "MP3" finds
    // nothing.
    static const QHash<QString, const char *> types{
        {QStringLiteral("mp3"), "audio/mpeg"}, {QStringLiteral("m4a"), "audio/mp4"},
        {QStringLiteral("ogg"), "audio/ogg"},  {QStringLiteral("oga"), "audio/ogg"},
        {QStringLiteral("opus"), "audio/ogg"}, {QStringLiteral("flac"), "audio/flac"},
        {QStringLiteral("wav"), "audio/wav"},
    };
    return types.value(QFileInfo(path).suffix(), nullptr);
}

// Turns an episode id into the path of its media file. An unknown episode, one whose media is of
// the other sort and one whose file cannot be found all get the same answer.
QString episodeMedia(const QString &episodeId, const QString &prefix)
{
    const QString media = scalar(QStringLiteral("SELECT media_file FROM episodes WHERE id = ?"), {episodeId}).toString();
    // An unknown id gives an empty string, which fails this test too. The prefix keeps the audio
    // route from sending a video under an audio type, and the other way round.
    if (!media.startsWith(prefix))
        throwNotFound(QStringLiteral("文件不存在"));
    const QString path = mediaFilePath(media);
    if (path.isEmpty())
        throwNotFound(QStringLiteral("文件不存在"));
    return path;
}

QString plainName(const httplib::Request &req, int index)
{
    // There is no place for a dot or a slash, so the value stays a single name within the folder
    // that the caller puts in front of it.
    static const QRegularExpression name(QStringLiteral("^[a-z0-9][a-z0-9-]{0,63}$"));
    const QString value = pathParam(req, index);
    if (!name.match(value).hasMatch())
        throwNotFound(QStringLiteral("文件不存在"));
    return value;
}

QString namedMedia(const QString &relative)
{
    const QString path = mediaFilePath(relative);
    if (path.isEmpty())
        throwNotFound(QStringLiteral("文件不存在"));
    return path;
}

void installMediaRoutes(RouteContext &context)
{
    // Audio under its own ending with its own type, as podcast hosts serve
    // it; under ".mp3" any audio file goes out as "audio/mpeg", as the
    // stand-in served every episode before it had other formats (and as
    // hosts that label everything MP3 still do; see control::audioAsMpeg).
    addRoute(context, Method::Get, QStringLiteral("/media/audio/{id}.{ext}"), [](const httplib::Request &req, httplib::Response &res) {
        const QString path = episodeMedia(pathId(req, 1, QStringLiteral("文件不存在")), QStringLiteral("audio/"));
        const QString ending = pathParam(req, 2);
        if (ending == QStringLiteral("mp3")) {
            serveFile(req, res, path, {"audio/mpeg", true, false, false});
            return;
        }
        const char *type = audioType(path);
        // The ending asked for has to be the file's own: an episode stored as .m4a answers to .m4a
        // and, through the branch above, to .mp3, but not to .ogg.
        if (!type || QFileInfo(path).suffix() != ending)
            throwNotFound(QStringLiteral("文件不存在"));
        serveFile(req, res, path, {type, true, false, false});
    });
    addRoute(context, Method::Get, QStringLiteral("/media/video/{id}.mp4"), [](const httplib::Request &req, httplib::Response &res) {
        const QString path = episodeMedia(pathId(req, 1, QStringLiteral("文件不存在")), QStringLiteral("video/"));
        serveFile(req, res, path, {"video/mp4", true, false, false});
    });
    addRoute(context, Method::Get, QStringLiteral("/media/image/{name}.png"), [](const httplib::Request &req, httplib::Response &res) {
        const QString path = namedMedia(QStringLiteral("image/") + plainName(req, 1) + QStringLiteral(".png"));
        serveFile(req, res, path, {"image/png", false, true, false});
    });
    // A picture at an address without an image ending: "?id=1" is picture-01.
    addRoute(context, Method::Get, QStringLiteral("/static/pic"), [](const httplib::Request &req, httplib::Response &res) {
        const std::optional<qint64> id = queryInt(req, QStringLiteral("id"));
        // The bounds keep the number within the two digits of the file names: 7 becomes
        // picture-07.png, while 100 would no longer fit the pattern.
        if (!id || *id < 1 || *id > 99)
            throwNotFound(QStringLiteral("文件不存在"));
        const QString name = QStringLiteral("image/picture-%1.png").arg(*id, 2, 10, QLatin1Char('0'));
        serveFile(req, res, namedMedia(name), {"image/png", false, true, false});
    });
    addRoute(context, Method::Get, QStringLiteral("/media/upload/{id}.{ext}"), [](const httplib::Request &req, httplib::Response &res) {
        const QString id = pathId(req, 1, QStringLiteral("文件不存在"));
        // Looked up as a whole in the table before the disk is touched, so a file in the upload
        // folder without a row is not served, nor is a known id with another ending.
        const QString stored = id + u'.' + pathParam(req, 2);
        QSqlQuery q = exec(QStringLiteral("SELECT mime FROM resources WHERE stored_name = ?"), {stored});
        if (!q.next())
            throwNotFound(QStringLiteral("文件不存在"));
        const std::string mime = q.value(0).toString().toStdString();
        const QString path = uploadDir() + u'/' + stored;
        if (!QFileInfo(path).isFile())
            throwNotFound(QStringLiteral("文件不存在"));
        // The stored type came from the file's own magic bytes at upload.
        serveFile(req, res, path, {mime.c_str(), false, true, true});
    });
    addRoute(context, Method::Get, QStringLiteral("/web/doc/{name}.pdf"), [](const httplib::Request &req, httplib::Response &res) {
        const QString path = namedMedia(QStringLiteral("doc/") + plainName(req, 1) + QStringLiteral(".pdf"));
        serveFile(req, res, path, {"application/pdf", false, true, false});
    });
    addRoute(context, Method::Get, QStringLiteral("/web/{page}.html"), [](const httplib::Request &req, httplib::Response &res) {
        const QString path = namedMedia(QStringLiteral("web/") + plainName(req, 1) + QStringLiteral(".html"));
        serveFile(req, res, path, {"text/html; charset=utf-8", false, false, false});
    });
    // One handler for both addresses below, with and without the closing slash. No Cache-Control
    // is set, so the page is not given the day-long lifetime of the pictures.
    const auto webApp = [](const httplib::Request &req, httplib::Response &res) {
        serveFile(req, res, namedMedia(QStringLiteral("webapp/index.html")), {"text/html; charset=utf-8", false, false, false});
    };
    addRoute(context, Method::Get, QStringLiteral("/webapp/"), webApp);
    addRoute(context, Method::Get, QStringLiteral("/webapp"), webApp);
}

// The initialiser runs at program start and hands over the installer; nothing here calls
// installMediaRoutes directly.
const bool mediaRegistered = registerRoutes("media", 10, &installMediaRoutes);

} // namespace

} // namespace standin
