/*
 * Carries the closing value of a page or overlay to the coroutine that awaits it, and decides when
 * the entry itself may be deleted. close() stores the value in the shared RouteResult, which plans
 * the waiter's resume through PlannedResume. Deletion is separate: it takes both release() and the
 * end of the attached view, in either order. Awaited results are also listed in g_awaited, so that
 * finishAll() can complete them on quit.
 */
#include "nav/RouteEntry.h"

#include "base/PlannedResume.h"
#include "bean/AudioBean.h"

#include <QJSEngine>
#include <QJSValue>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Results someone awaits: what finishAll() completes on quit.
std::vector<std::weak_ptr<RouteResult>> g_awaited;

} // namespace

void RouteResult::Awaiter::await_suspend(std::coroutine_handle<> waiter) noexcept
{
    // There is one slot for a waiter, so a result must be awaited by one coroutine at a time.
    state->m_waiter = waiter;
    std::erase_if(g_awaited, [](const std::weak_ptr<RouteResult> &r) { return r.expired(); });
    g_awaited.push_back(state);
}

void RouteResult::deliver(const QVariant &value)
{
    // The first value wins: the destructor's empty answer has no effect after a proper close().
    if (m_value)
        return;
    m_value = value;
    if (!m_waiter)
        return;
    // Resumed in a later turn: the awaiting code must not run inside the
    // navigator operation that closed the entry.
    PlannedResume::later(std::exchange(m_waiter, {}));
}

void RouteResult::finishAll()
{
    // Resumed code may open and await again; a bounded number of rounds.
    for (int round = 0; round < 100 && (PlannedResume::count() > 0 || !g_awaited.empty()); ++round) {
        PlannedResume::runAll();
        // deliver() just plans a resume, which the next round's runAll() carries out. The list is
        // emptied first, so whatever that code awaits anew is registered for a later round.
        for (const auto &awaited : std::exchange(g_awaited, {})) {
            if (const std::shared_ptr<RouteResult> result = awaited.lock())
                result->deliver({});
        }
    }
}

int RouteResult::pendingWaiters()
{
    int count = PlannedResume::count();
    for (const auto &awaited : g_awaited) {
        // A delivered result has given up its waiter to PlannedResume, so it is not counted twice.
        if (const std::shared_ptr<RouteResult> result = awaited.lock(); result && result->m_waiter)
            ++count;
    }
    return count;
}

RouteEntry::RouteEntry(const RouteMatch &match, QObject *parent) : QObject(parent), m_match(match)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

RouteEntry::RouteEntry(const QString &qmlFile, const QVariant &argument, bool dismissible, bool bottomSheet,
                       QObject *parent)
    : QObject(parent), m_overlay(true), m_dismissible(dismissible), m_bottomSheet(bottomSheet)
{
    m_match.location = qmlFile;
    // "dialogs/ShareSheet.qml" gives "ShareSheet": the part after the last slash, up to its first
    // dot.
    m_match.pageName = qmlFile.section(u'/', -1).section(u'.', 0, 0);
    m_match.qmlFile = qmlFile;
    m_match.qmlUrl = AppRouter::qmlUrl(qmlFile);
    m_match.routed = true;
    m_match.argument = argument;
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

RouteEntry::~RouteEntry()
{
    // Whoever awaits this entry always gets an answer.
    m_result->deliver({});
}

QString RouteEntry::argumentText() const
{
    if (!m_match.argument.isValid())
        return u"(none)"_s;
    return describeRouteArgument(m_match.argument);
}

void RouteEntry::close(const QVariant &result)
{
    if (!isOpen())
        return;
    // QML can pass a QJSValue, which depends on its engine; waiters get a plain variant instead.
    const QVariant value = result.metaType() == QMetaType::fromType<QJSValue>()
        ? result.value<QJSValue>().toVariant() : result;
    // Delivered before the signal, so handlers of closed() already read open as false.
    m_result->deliver(value);
    Q_EMIT closed(value);
}

void RouteEntry::attachView(QObject *view)
{
    m_view = view;
    if (view)
        connect(view, &QObject::destroyed, this, [this] {
            // A view that goes away while the entry is still on the stack must not take the entry
            // with it.
            if (m_released)
                deleteLater();
        });
}

void RouteEntry::release()
{
    m_released = true;
    if (!m_view)
        deleteLater();
}

QCoro::Task<QVariant> awaitRouteResult(std::shared_ptr<RouteResult> state)
{
    RouteResult::Awaiter closing{std::move(state)};
    QVariant result = co_await closing;
    co_return result;
}

QString describeRouteArgument(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return u"null"_s;
    if (value.metaType() == QMetaType::fromType<AudioBean>())
        return u"AudioBean(id: "_s + value.value<AudioBean>().idValue() + u")"_s;
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        QStringList parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << u'"' + it.key() + u"\": "_s + describeRouteArgument(it.value());
        return u'{' + parts.join(u", "_s) + u'}';
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts << describeRouteArgument(item);
        return u'[' + parts.join(u", "_s) + u']';
    }
    // Strings are tested before the general conversion below so that they keep their quotes: a map
    // with id "7" and n 7 reads {"id": "7", "n": 7}.
    if (value.metaType() == QMetaType::fromType<QString>())
        return u'"' + value.toString() + u'"';
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? u"true"_s : u"false"_s;
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}
