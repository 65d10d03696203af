// The transfer of one download task: a plain streaming GET (no token, no app
// headers), a Range request that continues a partial file only when the server
// answers 206 from exactly the file's length, a pause gate consulted before
// every chunk, and a completion that checks the file on disk.
#include "service/download/DownloadTransfer.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/EventBus.h"
#include "base/LogUtils.h"
#include "db/DatabaseHelper.h"
#include "service/download/DownloadPaths.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kChunkSize = 64 * 1024;
constexpr int kStallTimeoutMs = 60 * 1000;

QUrl downloadUrl(const LocalAudioBean &task)
{
    const QString video = task.videoUrl.value_or(QString());
    const QString text = video.isEmpty() ? task.pathUrl.value_or(QString()) : video;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Never a local file or another scheme: an item playing from a download
    // carries a local path as its address.
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        throw AppError(u"不支持的下载地址"_s);
    return url;
}

struct ContentRange
{
    qint64 start = -1;
    qint64 end = -1;
    qint64 total = -1; // -1 for "*"
};

std::optional<ContentRange> parseContentRange(const QByteArray &header)
{
    static const QRegularExpression pattern(uR"(^\s*bytes\s+(\d+)-(\d+)/(\d+|\*)\s*$)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return std::nullopt;
    ContentRange range;
    bool ok1 = false, ok2 = false;
    range.start = match.captured(1).toLongLong(&ok1);
    range.end = match.captured(2).toLongLong(&ok2);
    if (!ok1 || !ok2 || range.end < range.start)
        return std::nullopt;
    if (match.captured(3) != u"*"_s)
        range.total = match.captured(3).toLongLong();
    return range;
}

// The length a 416 names: "bytes */<total>"; -1 when absent or malformed.
qint64 unsatisfiedTotal(const QByteArray &header)
{
    static const QRegularExpression pattern(uR"(^\s*bytes\s+\*/(\d+)\s*$)"_s, QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(header));
    bool ok = false;
    const qint64 total = match.hasMatch() ? match.captured(1).toLongLong(&ok) : -1;
    return ok ? total : -1;
}

// The first answer's validator: its ETag, else its Last-Modified. A weak ETag
// may not be used in If-Range.
QByteArray validatorOf(QNetworkReply *reply)
{
    const QByteArray etag = reply->rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return reply->rawHeader("Last-Modified").trimmed();
}

std::optional<DatabaseHelper::ResumeValidator> storedValidator(const QString &key)
{
    try {
        return DatabaseHelper::instance().resumeValidator(key);
    } catch (...) {
        logPrint(u"Resume validator unreadable: "_s + describeException(std::current_exception()));
        return std::nullopt;
    }
}

void storeValidator(const QString &key, const QByteArray &validator, qint64 total)
{
    try {
        if (validator.isEmpty() && total <= 0)
            DatabaseHelper::instance().deleteResumeValidator(key);
        else
            DatabaseHelper::instance().saveResumeValidator(key, {QString::fromLatin1(validator), qMax<qint64>(total, 0)});
    } catch (...) {
        logPrint(u"Resume validator not stored: "_s + describeException(std::current_exception()));
    }
}

// Nothing of a rejected resume stays to be appended to later: the file is
// emptied and what it was fetched against forgotten.
void discardPartial(const QString &key, const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::resize(path, 0))
        logPrint(u"Partial download not emptied: "_s + path);
    try {
        DatabaseHelper::instance().deleteResumeValidator(key);
    } catch (...) {
        logPrint(u"Resume validator not removed: "_s + describeException(std::current_exception()));
    }
}

qint64 contentLength(QNetworkReply *reply)
{
    if (!reply->hasRawHeader("Content-Length"))
        return -1;
    bool ok = false;
    const qint64 length = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

void openFile(QFile &file, const QString &path, bool append)
{
    file.close();
    file.setFileName(path);
    const QIODevice::OpenMode mode = append ? (QIODevice::WriteOnly | QIODevice::Append)
                                            : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (!file.open(mode))
        throw AppError(u"无法写入文件 "_s + path + u": "_s + file.errorString());
}

} // namespace

QCoro::Task<> DownloadManagerService::startDownload(Task task)
{
    auto transfer = DownloadTransfer::make(task);
    m_transfer = transfer;
    task->status = DownloadStatus::downloading;
    task->downloadedSize = 0;
    task->progress = 0;
    publishProgress(task);
    // Every start of a transfer is counted on the server; not awaited.
    AppZone::spawn(addPlayRecordToServer(*task));

    std::optional<QString> failure;
    try {
        co_await runTransfer(transfer);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // Whatever happened, the file and the connection end here.
    transfer->file.close();
    transfer->releaseReply();
    if (transfer->cancelled)
        co_return; // deleted meanwhile: its state and row are gone already

    if (failure) {
        LogUtils::error(u"下载异常: "_s + *failure);
        task->status = DownloadStatus::failed;
        publishProgress(task);
        updateRowQuietly(*task);
    }
    if (m_transfer == transfer)
        m_transfer.reset();
    if (m_current == task)
        m_current.reset();
    startNextDownload();
}

QCoro::Task<> DownloadManagerService::sendRequest(std::shared_ptr<DownloadTransfer> transfer, QUrl url,
                                                  qint64 existing, QByteArray validator)
{
    QNetworkRequest request(url);
    // Identity, so that Content-Length counts the bytes written to disk.
    request.setRawHeader("Accept-Encoding", "identity");
    // A server that stops sending would otherwise hold the queue for ever; a
    // pause that outlasts it is picked up again by the resume.
    request.setTransferTimeout(kStallTimeoutMs);
    if (existing > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(existing) + '-');
        // Another version of the file answers 200 with all of it, never a
        // tail to append to the old bytes.
        if (!validator.isEmpty())
            request.setRawHeader("If-Range", validator);
    }
    transfer->releaseReply();
    QNetworkReply *reply = m_network->get(request);
    reply->setReadBufferSize(m_readBufferSize);
    transfer->reply = reply;
    transfer->droppedWhilePaused = false;
    DownloadTransfer *t = transfer.get();
    connect(reply, &QNetworkReply::metaDataChanged, t, &DownloadTransfer::poke);
    connect(reply, &QNetworkReply::readyRead, t, &DownloadTransfer::poke);
    connect(reply, &QNetworkReply::finished, t, [t, reply] {
        if (t->paused && reply->error() != QNetworkReply::NoError)
            t->droppedWhilePaused = true;
        t->poke();
    });
    while (!transfer->cancelled && transfer->reply
           && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !reply->isFinished())
        co_await t->nextWake();
}

QCoro::Task<> DownloadManagerService::runTransfer(std::shared_ptr<DownloadTransfer> transfer)
{
    LocalAudioBean &task = *transfer->task;
    const QUrl url = downloadUrl(task);
    const QString path = task.filePath.value_or(QString());
    const QString folder = QFileInfo(path).absolutePath();
    co_await ensureDirectoryExists(folder);
    if (!DownloadPaths::isInsideDownloadFolders(path))
        throw AppError(u"下载路径不在应用目录内: "_s + path);

    // A task added in this run never adopts a file someone else left there.
    const QString key = task.key();
    const bool fresh = m_fresh.remove(key);
    qint64 existing = fresh ? 0 : QFileInfo(path).size();
    bool reopened = false; // asking again after the connection dropped during a pause
    qint64 expected = -1;  // -1: unknown length
    bool completeOnDisk = false;
    // What the bytes on disk were fetched against.
    QByteArray validator;
    qint64 knownTotal = 0;
    if (existing > 0) {
        if (const auto stored = storedValidator(key)) {
            validator = stored->validator.toLatin1();
            knownTotal = stored->totalSize;
        }
        if (knownTotal <= 0)
            knownTotal = task.totalSize;
    }
    const auto restartFromZero = [&](const QString &why) {
        logPrint(u"Download starts again from byte 0: "_s + why);
        existing = 0;
        reopened = false;
        validator.clear();
        knownTotal = 0;
    };

    for (;;) {
        co_await sendRequest(transfer, url, existing, validator);
        QNetworkReply *reply = transfer->reply;
        if (transfer->cancelled || !reply)
            co_return;
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttr.isValid())
            throw AppError(reply->errorString());
        const int status = statusAttr.toInt();
        const qint64 length = contentLength(reply);

        if (status == 416 && existing > 0) {
            // The whole file may be on disk already (a stop between its last
            // bytes and the row's update): then it is done.
            const qint64 total = unsatisfiedTotal(reply->rawHeader("Content-Range"));
            if (total == existing && (knownTotal <= 0 || knownTotal == total)) {
                expected = total;
                task.totalSize = total;
                task.downloadedSize = total;
                completeOnDisk = true;
                break;
            }
            restartFromZero(u"416 for "_s + QString::number(existing) + u" bytes on disk"_s);
            continue;
        }
        if (status == 206) {
            const auto range = parseContentRange(reply->rawHeader("Content-Range"));
            // Appending bytes from another offset would corrupt the file. The
            // bytes on disk are no longer vouched for either (the server that
            // answered so may not have sent them), so the next attempt starts
            // from byte 0 instead of trusting them.
            if (!range || range->start != existing) {
                const QString header = QString::fromLatin1(reply->rawHeader("Content-Range"));
                discardPartial(key, path);
                task.downloadedSize = 0;
                task.totalSize = 0;
                task.progress = 0;
                throw AppError(u"续传位置不符: Content-Range "_s + header + u", 文件长度 "_s
                               + QString::number(existing));
            }
            // Another length is another version of the file.
            if (knownTotal > 0 && range->total >= 0 && range->total != knownTotal) {
                restartFromZero(u"the file on the server changed its length from "_s + QString::number(knownTotal)
                                + u" to "_s + QString::number(range->total));
                continue;
            }
            if (!reopened)
                openFile(transfer->file, path, existing > 0);
            expected = length >= 0 ? existing + length : range->end + 1;
            task.downloadedSize = existing;
            if (validator.isEmpty()) {
                validator = validatorOf(reply);
                storeValidator(key, validator, range->total);
            }
            knownTotal = range->total >= 0 ? range->total : expected;
        } else if (status == 200) {
            if (existing > 0)
                logPrint(u"Download starts again from byte 0: the server sent the whole file"_s);
            openFile(transfer->file, path, false);
            expected = length;
            task.downloadedSize = 0;
            existing = 0;
            reopened = false;
            validator = validatorOf(reply);
            knownTotal = qMax<qint64>(expected, 0);
            storeValidator(key, validator, knownTotal);
        } else {
            throw AppError(u"下载失败，状态码: "_s + QString::number(status));
        }
        task.totalSize = qMax<qint64>(expected, 0);
        task.progress = progressPercent(task.downloadedSize, expected);

        // The body, chunk by chunk, behind the pause gate.
        for (;;) {
            if (transfer->cancelled || !transfer->reply)
                co_return;
            if (transfer->paused) {
                co_await transfer->nextWake();
                continue;
            }
            if (reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->read(kChunkSize);
                if (transfer->file.write(chunk) != chunk.size())
                    throw AppError(u"写入文件失败: "_s + transfer->file.errorString());
                task.downloadedSize += chunk.size();
                task.progress = progressPercent(task.downloadedSize, expected);
                publishProgress(transfer->task);
                continue;
            }
            if (reply->isFinished())
                break;
            co_await transfer->nextWake();
        }

        if (reply->error() != QNetworkReply::NoError && transfer->droppedWhilePaused) {
            // The server gave up on the idle connection during the pause:
            // continue from what is on disk.
            if (!transfer->file.flush())
                throw AppError(u"写入文件失败: "_s + transfer->file.errorString());
            existing = transfer->file.size();
            reopened = true;
            continue;
        }
        if (reply->error() != QNetworkReply::NoError)
            throw AppError(reply->errorString());
        break;
    }

    if (!completeOnDisk && !transfer->file.flush())
        throw AppError(u"写入文件失败: "_s + transfer->file.errorString());
    transfer->file.close();
    if (expected < 0) {
        // No length announced: a clean end of the body is the end.
        task.totalSize = task.downloadedSize;
        task.progress = progressPercent(task.downloadedSize, task.totalSize);
    }

    // Done only when the bytes are really on disk under that name (the cache
    // clearing may have unlinked the file while it was written) and they are
    // the whole file the server named.
    const QFileInfo info(path);
    const bool wholeFile = knownTotal <= 0 || task.totalSize == knownTotal;
    if (task.downloadedSize == task.totalSize && wholeFile && info.exists() && info.size() == task.totalSize) {
        finishCompleted(transfer->task);
    } else {
        task.status = DownloadStatus::failed;
        updateRowQuietly(task);
        publishProgress(transfer->task);
    }
}

void DownloadManagerService::finishCompleted(const Task &task)
{
    task->status = DownloadStatus::completed;
    task->isDownloaded = 1;
    task->progress = 100;
    const QString id = task->key();
    appendDownloadedId(id);
    logPrint(u"Audio download completed: "_s + task->name.value_or(QString()) + u", path: "_s
             + task->filePath.value_or(QString()));
    updateRowQuietly(*task);
    try {
        DatabaseHelper::instance().deleteResumeValidator(id);
    } catch (...) {
        logPrint(u"Resume validator not removed: "_s + describeException(std::current_exception()));
    }
    removeTask(id);
    publishProgress(task);
    emitTasks();
    // A queued entry of this episode plays from the file from now on.
    EventBus::instance().publish(DownloadsChangedEvent{});
}
