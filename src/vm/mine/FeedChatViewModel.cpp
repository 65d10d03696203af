/*
 * Runs one feedback thread as a chat. Setting the route reads the listener's own ids and the
 * head's id, then loads the head and after it the replies into one message list, where each
 * picture is an entry of its own. Typed text and confirmed pictures both leave through
 * replyPlatformFeedback, which uploads a waiting picture first and appends the server's answer to
 * the list. Coroutines hold a copy of the shared m_alive flag and read it after an await before
 * they touch the model.
 */
#include "vm/mine/FeedChatViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "repository/CommentRepository.h"
#include "repository/ResourceRepository.h"
#include "ui/ScreenMetrics.h"
#include "utils/AppUtils.h"
#include "vm/common/CarmeGalleryViewModel.h"

#include <QFont>
#include <QTextLayout>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

const QString FeedChatViewModel::kImageConfirmDialogQml = u"dialog/ChatImageConfirmDialog.qml"_s;

namespace {
constexpr double kMaxInputHeight = 120;
} // namespace

FeedChatViewModel::FeedChatViewModel(QObject *parent)
    : QObject(parent)
{
}

// A suspended coroutine keeps the flag itself alive through its shared_ptr, so it can still read
// false here after the model's memory is gone.
FeedChatViewModel::~FeedChatViewModel()
{
    *m_alive = false;
}

// Setting the same route again is ignored, so the thread is not loaded twice. The ids must be
// filled before the spawn, because the query reads m_headId straight away.
void FeedChatViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
    if (!route)
        return;
    m_ownAvatar = UserData::instance().getStringValue(PrefKeys::avatar);
    m_ownId = UserData::instance().getStringValue(PrefKeys::id);
    const QVariant data = route->argument().toMap().value(u"data"_s);
    // Anything but a string leaves the head id empty.
    m_headId = data.typeId() == QMetaType::QString ? data.toString() : QString();
    Q_EMIT changed();
    AppZone::spawn(queryCommentInfoList());
}

QVariantList FeedChatViewModel::messagesValue() const
{
    QVariantList out;
    out.reserve(m_messages.size());
    for (const CommentBean &message : m_messages)
        out << QVariant::fromValue(message);
    return out;
}

// Sends no signal of its own: calculateTextHeight emits changed(), which covers the text as well
// as the height.
void FeedChatViewModel::setInputText(const QString &text)
{
    if (m_inputText == text)
        return;
    m_inputText = text;
    calculateTextHeight(text);
}

bool FeedChatViewModel::hasText(const CommentBean &record)
{
    return !record.textValue().trimmed().isEmpty();
}

// The URL travels in the text field, with isImage telling it from words. Commenter and time are
// copied so that isOwn and formatTime work on a picture as on its owner.
CommentBean FeedChatViewModel::pictureMessage(const CommentBean &owner, const QString &fullUrl)
{
    CommentBean picture;
    picture.isImage = true;
    picture.text = fullUrl;
    picture.commenter = owner.commenter;
    picture.creationTime = owner.creationTime;
    return picture;
}

// Pictures go before their text: attachments A, B and a text give A, B, text, or B, A, text when
// reversed. A blank text is left out after pictures, but a record without attachments is appended
// even when blank.
void FeedChatViewModel::appendWithPictures(const CommentBean &record, bool reversedPictures)
{
    if (record.attachments.isEmpty()) {
        m_messages.append(record);
        return;
    }
    QList<AttachmentsBean> pictures = record.attachments;
    if (reversedPictures)
        std::reverse(pictures.begin(), pictures.end());
    for (const AttachmentsBean &attachment : std::as_const(pictures))
        m_messages.append(pictureMessage(record, attachment.fullUrlValue()));
    if (hasText(record))
        m_messages.append(record);
}

// Appends the head without a signal; the changed() at the end of queryCommentHistoryList shows
// head and replies together. The replies must come second, as both only append.
QCoro::Task<> FeedChatViewModel::queryCommentInfoList()
{
    const std::shared_ptr<bool> alive = m_alive;
    CommentRepository repository;
    auto request = repository.queryCommentFeedbackDetails(m_headId);
    const CommentBean head = co_await request;
    if (!*alive)
        co_return;
    // The head's pictures come last attachment first.
    appendWithPictures(head, true);
    auto replies = queryCommentHistoryList();
    co_await replies;
}

QCoro::Task<> FeedChatViewModel::queryCommentHistoryList()
{
    const std::shared_ptr<bool> alive = m_alive;
    CommentRepository repository;
    auto request = repository.queryReplyByReplyCommentList(CommentRepository::supportThreadParams(m_headId));
    const QList<CommentBean> replies = co_await request;
    if (!*alive)
        co_return;
    // Time order whatever order the server answers in, so a message sent
    // here stays at the bottom when the chat is opened again; equal times
    // keep the server's order, times that do not parse go last.
    QList<CommentBean> ordered = replies;
    const auto timeOf = [](const CommentBean &reply) {
        // Compared as instants, so offsets do not matter: 10:00+08:00 is 02:00 UTC and sorts
        // before 03:00Z of the same day.
        const QDateTime time = QDateTime::fromString(reply.creationTimeValue(), Qt::ISODate);
        return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&timeOf](const CommentBean &a, const CommentBean &b) { return timeOf(a) < timeOf(b); });
    for (const CommentBean &reply : std::as_const(ordered))
        appendWithPictures(reply, false);
    Q_EMIT changed();
}

void FeedChatViewModel::startSend(bool isImageOnly)
{
    AppZone::spawn(replyPlatformFeedback(isImageOnly));
}

void FeedChatViewModel::clearPendingPicture()
{
    setPendingPicture(QString());
}

void FeedChatViewModel::setPendingPicture(const QString &path)
{
    m_pendingPicture = path;
    Q_EMIT changed();
}

// Sends the typed text, the waiting picture, or both in one reply. With isImageOnly the typed text
// stays in the input and only the picture goes. Blank text such as two spaces passes the first
// check but yields no text, so without a picture it ends at the "发送失败，请重试" toast.
QCoro::Task<> FeedChatViewModel::replyPlatformFeedback(bool isImageOnly)
{
    const std::shared_ptr<bool> alive = m_alive;
    AppUtils &app = AppUtils::instance();
    if (m_inputText.isEmpty() && m_pendingPicture.isEmpty()) {
        app.showToast(u"不能发送空消息"_s);
        co_return;
    }
    QString resourceId;
    if (!m_pendingPicture.isEmpty()) {
        const QString path = m_pendingPicture;
        SourceResultBean uploaded;
        try {
            ResourceRepository resources;
            auto upload = resources.uploadFileToService(path, true);
            uploaded = co_await upload;
        } catch (...) {
            // Only the model's own state needs the flag; the toast goes through a singleton and
            // appears even when the model is gone.
            if (*alive)
                clearPendingPicture();
            app.showToast(u"图片上传失败："_s + describeException(std::current_exception()));
            co_return;
        }
        // The route closes as the listener leaves; the page and this model
        // live on through the exit transition, and a reply sent from there
        // would land in a thread nobody is looking at.
        if (!*alive || !m_route || !m_route->isOpen())
            co_return;
        // Cleared before the id is looked at, so an upload answered without an id drops the
        // picture too.
        clearPendingPicture();
        if (uploaded.idValue().isEmpty()) {
            app.showToast(u"图片上传失败，请重试"_s);
            co_return;
        }
        resourceId = uploaded.idValue();
    }
    std::optional<QString> text;
    if (!isImageOnly && !m_inputText.trimmed().isEmpty()) {
        text = m_inputText;
        // Emptied before the request goes out: clearing after the await would also wipe what was
        // typed in the meantime.
        m_inputText.clear();
        calculateTextHeight(m_inputText);
    } else if (isImageOnly && !resourceId.isEmpty()) {
        // An empty text, unlike a missing one, keeps the "text" key in the body below.
        text = QString();
    }
    if (!text && resourceId.isEmpty()) {
        app.showToast(u"发送失败，请重试"_s);
        co_return;
    }
    QJsonObject params = CommentRepository::supportChatBody(text.value_or(QString()), m_headId, resourceId);
    if (!text)
        params.remove(u"text"_s);
    CommentBean answer;
    try {
        CommentRepository repository;
        auto request = repository.createPlatformFeedback(params);
        answer = co_await request;
    } catch (...) {
        app.showToast(u"发送失败"_s);
        co_return;
    }
    if (!*alive)
        co_return;
    // Same order as in the loaded thread, pictures first. An answer with neither pictures nor text
    // adds no message.
    for (const AttachmentsBean &attachment : std::as_const(answer.attachments))
        m_messages.append(pictureMessage(answer, attachment.fullUrlValue()));
    if (hasText(answer))
        m_messages.append(answer);
    Q_EMIT changed();
}

void FeedChatViewModel::showPicSelectorDialog()
{
    AppZone::spawn(chooseFlow());
}

QCoro::Task<> FeedChatViewModel::chooseFlow()
{
    const std::shared_ptr<bool> alive = m_alive;
    auto chooser = CarmeGalleryViewModel::pickPicture();
    const std::optional<QString> path = co_await chooser;
    if (!*alive || !path)
        co_return;
    auto confirm = compressImageAndShowConfirm(*path);
    co_await confirm;
}

QCoro::Task<> FeedChatViewModel::compressImageAndShowConfirm(QString path)
{
    const std::shared_ptr<bool> alive = m_alive;
    NavigateUtils &navigation = NavigateUtils::instance();
    // The compression runs in this turn of the event loop: a spinner dialog
    // opened for it would never get a frame before it closed again.
    const std::optional<QString> compressed = AppUtils::compressAppImage(path);
    if (!compressed) {
        AppUtils::instance().showToast(u"图片处理失败"_s);
        co_return;
    }
    // Set before the dialog opens, because replyPlatformFeedback(true) takes the picture from this
    // member once it is confirmed.
    setPendingPicture(*compressed);
    auto dialog = navigation.showOverlay(kImageConfirmDialogQml, QVariantMap{{u"path"_s, *compressed}},
                                         OverlayOptions{.dismissible = false});
    const QVariant closing = co_await dialog;
    if (!*alive)
        co_return;
    // Only a closing value that is a real boolean true sends; every other value discards the
    // picture.
    if (closing.typeId() == QMetaType::Bool && closing.toBool()) {
        auto send = replyPlatformFeedback(true);
        co_await send;
    } else {
        clearPendingPicture();
    }
}

// Lays the text out off screen and adds up the line heights. Lines totalling 60 give an input
// height of 80; lines totalling 110 would give 130 and are held at 120.
void FeedChatViewModel::calculateTextHeight(const QString &text)
{
    QFont font;
    font.setPixelSize(16);
    // A screen 400 wide leaves 280 for the text; the lower bound keeps the width positive on a
    // screen of 120 or less.
    const double width = std::max(1.0, ScreenMetrics::instance().screenWidth() - 120);
    // Chinese text has no spaces to break at: wrap anywhere when a word does not fit.
    QTextLayout layout(text.isEmpty() ? u" "_s : text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, so it must be set before the height is read and
        // the next line created.
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    m_inputHeight = std::min(height + 20, kMaxInputHeight);
    Q_EMIT changed();
}

bool FeedChatViewModel::isOwn(const CommentBean &message) const
{
    return message.commenter.has_value() && message.commenter->idValue() == m_ownId;
}

QString FeedChatViewModel::formatTime(const QString &text) const
{
    return formatTime(text, m_now());
}

QString FeedChatViewModel::formatTime(const QString &text, const QDateTime &now)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    // Whole 24-hour periods, truncated toward zero (negative ahead of now).
    const qint64 days = time.msecsTo(now) / (24LL * 3600 * 1000);
    const QString hhmm = time.toString(u"HH:mm"_s);
    // Periods are not calendar days: a message from 23:00 read at 01:00 is two hours old and shows
    // just "23:00", without "昨天".
    if (days == 0)
        return hhmm;
    if (days == 1)
        return u"昨天 "_s + hhmm;
    if (days < 7) {
        static const QStringList weekdays{u"周一"_s, u"周二"_s, u"周三"_s, u"周四"_s,
                                          u"周五"_s, u"周六"_s, u"周日"_s};
        // Qt numbers the days from Monday 1 to Sunday 7, so Sunday reads index 6.
        return weekdays.at(time.date().dayOfWeek() - 1) + u' ' + hhmm;
    }
    return u"%1月%2日 "_s.arg(time.date().month()).arg(time.date().day()) + hhmm;
}
