/*
 * Loads the user's feedback records page by page into m_feedbacks and turns a record into display
 * data: coloured tags and a relative date. The list calls the fetcher set in the constructor,
 * which asks CommentRepository for one page and wraps its records as QVariant rows; an error
 * passes through to the list. tagsFor and the two-argument formatDate are static and work from
 * their arguments alone. Navigation runs in spawned coroutines, and the one that touches the
 * object after waiting checks m_alive first, which the destructor clears.
 */
#include "vm/mine/FeedbackHistoryViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "bean/AppCommentTypeEnumType.h"
#include "bean/PlatformEnumType.h"
#include "bean/PodcastCommentTypeEnumType.h"
#include "nav/NavigateUtils.h"

#include <QColor>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// Gives the colour as "#AARRGGBB" text, alpha first, the form QML reads. "#9C27B0" at 0.1 keeps
// its red, green and blue and gets an alpha of about 0x19.
QString tint(const QString &colour, double opacity)
{
    QColor c(colour);
    c.setAlphaF(float(opacity));
    return c.name(QColor::HexArgb);
}

QVariantMap tag(const QString &text, const QString &textColour, const QString &background, bool small = false)
{
    return {{u"text"_s, text}, {u"color"_s, textColour}, {u"background"_s, background}, {u"small"_s, small}};
}

struct AppKind
{
    AppCommentTypeEnumType::Value member;
    const char16_t *colour;
};
// A kind without a row here gets no kind tag in tagsFor, so a new enum member needs a row to show.
constexpr AppKind kAppKinds[] = {
    {AppCommentTypeEnumType::bug, u"#E53935"},       {AppCommentTypeEnumType::complaint, u"#F57C00"},
    {AppCommentTypeEnumType::suggestion, u"#1976D2"}, {AppCommentTypeEnumType::exception, u"#7B1FA2"},
    {AppCommentTypeEnumType::courseContent, u"#388E3C"}, {AppCommentTypeEnumType::other, u"#616161"},
};

struct PlatformTag
{
    PlatformEnumType::Value member;
    const char16_t *label;
    const char16_t *text;
    const char16_t *background;
};
// The labels are fixed here, and the old and new members of a platform share label and colours.
// background is the full colour; tagsFor thins it to a tenth.
constexpr PlatformTag kPlatforms[] = {
    {PlatformEnumType::tarvAndroid, u"Tarv Android", u"#616161", u"#9E9E9E"},
    {PlatformEnumType::goskAndroid, u"Gosk Android", u"#616161", u"#9E9E9E"},
    {PlatformEnumType::mivoAndroid, u"Android", u"#388E3C", u"#4CAF50"},
    {PlatformEnumType::mivoIOS, u"iOS", u"#1976D2", u"#2196F3"},
    {PlatformEnumType::mivoWeb, u"Web", u"#F57C00", u"#FF9800"},
    {PlatformEnumType::mivoMac, u"Mac", u"#616161", u"#9E9E9E"},
    {PlatformEnumType::mivoWindows, u"Windows", u"#0097A7", u"#00BCD4"},
    {PlatformEnumType::newMivoAndroid, u"Android", u"#388E3C", u"#4CAF50"},
    {PlatformEnumType::newMivoIOS, u"iOS", u"#1976D2", u"#2196F3"},
    {PlatformEnumType::newMivoWeb, u"Web", u"#F57C00", u"#FF9800"},
};

} // namespace

FeedbackHistoryViewModel::FeedbackHistoryViewModel(QObject *parent)
    : QObject(parent)
{
    m_feedbacks.setPageSize(kPageSize);
    // fetchPage reads no member of this object, so an answer that comes after the view model is
    // gone touches nothing of it.
    m_feedbacks.setFetcher([this](int index) { return fetchPage(index); });
}

// A flow still waiting holds its own copy of the pointer, so it can read this false after the
// members are destroyed.
FeedbackHistoryViewModel::~FeedbackHistoryViewModel()
{
    *m_alive = false;
}

void FeedbackHistoryViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

// Turns a failure into an empty list after logging it, so a caller cannot tell an error from
// having no feedback; fetchPage keeps the two apart.
QCoro::Task<QList<CommentBean>> FeedbackHistoryViewModel::queryFeedbackList(QueryParams params) const
{
    try {
        CommentRepository repository;
        auto request = repository.queryFeedbackList(std::move(params));
        co_return co_await request;
    } catch (...) {
        logPrint(u"查询反馈列表失败: "_s + describeException(std::current_exception()));
        co_return QList<CommentBean>{};
    }
}

// A failed request raises: the list shows its error view, not "暂无反馈记录".
QCoro::Task<PagedPage> FeedbackHistoryViewModel::fetchPage(int index)
{
    auto request = CommentRepository().queryFeedbackListResult(CommentRepository::feedbackListParams(index));
    const RepoResult<QList<CommentBean>> answer = co_await request;
    // records refers into answer, which therefore has to stay alive until the rows are copied out.
    const QList<CommentBean> &records = answer.valueOrRaise();
    QVariantList rows;
    rows.reserve(records.size());
    for (const CommentBean &record : records)
        rows << QVariant::fromValue(record);
    co_return PagedPage::bySize(std::move(rows), kPageSize);
}

QVariantList FeedbackHistoryViewModel::tagsFor(const CommentBean &record)
{
    QVariantList tags;
    static const QString purpleText = u"#7B1FA2"_s;
    static const QString purpleBackground = tint(u"#9C27B0"_s, 0.1);
    if (record.hasPodcast()) {
        tags << tag(u"播客"_s, purpleText, purpleBackground);
        // An unknown podcast kind leaves the "播客" tag standing alone.
        const auto kind = PodcastCommentTypeEnumType::fromValue(record.podcastCommentType);
        if (kind != PodcastCommentTypeEnumType::unknown)
            tags << tag(PodcastCommentTypeEnumType::label(kind), purpleText, purpleBackground);
    } else {
        tags << tag(u"APP"_s, u"#1976D2"_s, tint(u"#2196F3"_s, 0.1));
        const auto kind = AppCommentTypeEnumType::fromValue(record.appCommentType);
        for (const AppKind &known : kAppKinds) {
            if (known.member == kind) {
                const QString colour = QString::fromUtf16(known.colour);
                tags << tag(AppCommentTypeEnumType::label(kind), colour, tint(colour, 0.1));
            }
        }
    }
    // The platform tag comes last for both sorts of feedback, and is the one marked small. A
    // platform missing from kPlatforms adds nothing.
    const auto platform = PlatformEnumType::fromValue(record.platformType);
    for (const PlatformTag &known : kPlatforms) {
        if (known.member == platform) {
            tags << tag(QString::fromUtf16(known.label), QString::fromUtf16(known.text),
                        tint(QString::fromUtf16(known.background), 0.1), true);
        }
    }
    return tags;
}

QString FeedbackHistoryViewModel::formatDate(const QString &text) const
{
    return formatDate(text, m_now());
}

// Takes "now" as an argument, so the result depends on the inputs alone. Each limit belongs to the
// next larger unit, and the division drops the remainder: 3599 seconds give 59 minutes, 3600 give
// 1 hour, and 7200 seconds less one still give 1 hour.
QString FeedbackHistoryViewModel::formatDate(const QString &text, const QDateTime &now)
{
    if (text.isEmpty())
        return {};
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    const qint64 seconds = time.secsTo(now);
    // A time later than now gives negative seconds and also ends here.
    if (seconds < 60)
        return u"刚刚"_s;
    if (seconds < 3600)
        return QString::number(seconds / 60) + u"分钟前"_s;
    if (seconds < 24 * 3600)
        return QString::number(seconds / 3600) + u"小时前"_s;
    if (seconds < 7 * 24 * 3600)
        return QString::number(seconds / (24 * 3600)) + u"天前"_s;
    // From 7 full days (604800 seconds) on, the month and day of the record are shown, without the
    // year.
    return u"%1月%2日"_s.arg(time.date().month()).arg(time.date().day());
}

void FeedbackHistoryViewModel::openNewFeedback()
{
    AppZone::spawn(newFeedbackFlow());
}

QCoro::Task<> FeedbackHistoryViewModel::newFeedbackFlow()
{
    // Copied before the wait: afterwards m_alive itself may be gone with the object.
    const std::shared_ptr<bool> alive = m_alive;
    auto form = NavigateUtils::instance().pushNamed(u"/mine/feedback"_s);
    const QVariant closing = co_await form;
    if (!*alive)
        co_return;
    // The type is tested as well because toBool also converts other values, such as a non-zero
    // number. A form closed without a result leaves the list alone.
    if (closing.typeId() == QMetaType::Bool && closing.toBool())
        m_feedbacks.refresh();
}

void FeedbackHistoryViewModel::openThread(const QString &feedbackId)
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/mine/feedChat"_s, QVariantMap{{u"data"_s, feedbackId}}));
}
