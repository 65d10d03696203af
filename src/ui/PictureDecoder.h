#pragma once

#include <QByteArray>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

// The one place pictures are decoded: raster formats only, told by the bytes
// (never by a name or a server's content type), at the size they are needed,
// on a worker of its own so that the window's thread never waits for a
// decode. A vector picture (SVG) is refused before anything of it is read
// further: drawing one opens the files it refers to.
namespace PictureDecoder {

enum class Failure {
    None,
    Unreadable, // the file could not be opened
    NotPicture, // not one of the raster formats
    Damaged,    // a raster format that does not decode
    TooLarge,   // over the request's budget of bytes, pixels or frames
};

// What a picture from the network may take. Real covers stay well inside
// (the largest seen: 5600 × 5600, 42 MB); one past them is refused before it
// is decoded, since a decode holds all its pixels at once (20000 × 20000 is
// 1.6 GB and minutes of a worker) and an animation's frames are counted by
// reading through every one of them. The pixels stay within Qt's own limit
// for one decoded picture (128 MiB at four bytes a pixel), past which its
// reader refuses with a warning instead.
constexpr qint64 kWebMaxBytes = 48ll * 1024 * 1024;
constexpr qint64 kWebMaxPixels = 32ll * 1000 * 1000;
constexpr int kWebMaxFrames = 256;

// Which raster formats count.
enum class Formats {
    Web,   // png, jpeg, gif, bmp, webp: pictures from the network
    Local, // those and tiff: a picture the listener chose on this machine
};

struct Request
{
    Formats formats = Formats::Web;
    // Proportions kept, never enlarged: no larger than `bound` (when valid)
    // nor than what covers `cover` (when not empty).
    QSize bound;
    QSize cover;
    // Exactly this size, proportions not kept (when valid; the others are
    // then ignored).
    QSize exact;
    // Refused unread past these, told by the picture's header (0: no limit).
    qint64 maxPixels = 0;
    int maxFrames = 0;
};

struct Decoded
{
    QImage image;
    Failure failure = Failure::None;
    QString detail; // what the reader said, in English: for the log only
    bool ok() const { return failure == Failure::None; }
};

QList<QByteArray> formats(Formats which);

// Decodes on the calling thread (a worker).
Decoded decode(QIODevice *device, const Request &request);
Decoded decodeBytes(const QByteArray &bytes, const Request &request);
// The same for bytes gathered piece by piece as they arrived: they are joined
// here, on the worker, not on the thread that gathered them.
Decoded decodePieces(const QList<QByteArray> &pieces, const Request &request);
Decoded decodeFile(const QString &path, const Request &request);

// The decoder's workers: two, so that a page of huge covers leaves the
// other cores to the window and the player.
QThreadPool &workers();

// Runs `work` on a worker; the task resumes on the caller's thread. Used for
// a decode and for the work that goes with it (a copy written, a cache file
// read, a code read from the decoded picture).
template<typename T>
QCoro::Task<T> onWorker(std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    workers().start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    co_return co_await future;
}

// What a listener reads about a failure: Chinese, no path, no reader text.
QString failureText(Failure failure);

} // namespace PictureDecoder
