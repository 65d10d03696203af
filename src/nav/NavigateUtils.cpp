/*
 * Resolves route names to paths and runs stack operations on the attached Navigator. The
 * coroutines copy the navigator into a QPointer, raise kNoContext when it is null, and run the
 * operation through tryTwice(). Those that open a page or overlay then await the RouteResult of
 * the new entry, so their task completes when that entry closes. pop() is a plain function and
 * logs where the coroutines raise.
 */
#include "nav/NavigateUtils.h"

#include "base/AppError.h"
#include "base/LogUtils.h"

#include <QHash>

using namespace Qt::StringLiterals;

const QString NavigateUtils::kNoContext = u"NavigateUtils context is null. Cannot navigate."_s;

namespace {

const QHash<QString, QString> &routeNames()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t{
            {u"/login"_s, u"/login/main"_s},
            {u"/register"_s, u"/login/register"_s},
            {u"/home"_s, u"/"_s},
            {u"/homeMe"_s, u"/home/me"_s},
        };
        const char16_t *const same[] = {
            u"/", u"/login/main", u"/login/register", u"/login/findPwd", u"/login/editPwd",
            u"/login/favoriteTags", u"/login/finderFirst", u"/login/recSubProgram", u"/home/me",
            u"/home/updateToday", u"/mine/subscription", u"/mine/msg", u"/mine/collect", u"/mine/recently",
            u"/mine/downloadManager", u"/mine/setting", u"/mine/service", u"/mine/shareApp", u"/mine/question",
            u"/mine/feedback", u"/mine/feedbackHistory", u"/mine/editProfile", u"/mine/editEmail",
            u"/mine/feedChat", u"/program/details", u"/program/collectionRec", u"/program/handouts",
            u"/collect/recDetails", u"/program/zipCollection", u"/podcast/feedback", u"/program/feedback",
            u"/play/audio", u"/play/video", u"/search/main", u"/search/result", u"/search/type",
            u"/search/programCollection", u"/web", u"/scan/qr", u"/images/preview", u"/demo/deeplink",
        };
        // insert() overwrites, so a name listed both here and as an alias would lose its alias.
        // For a listed name the answer equals that of the leading-slash rule in
        // convertRouteNameToPath().
        for (const char16_t *name : same)
            t.insert(QString::fromUtf16(name), QString::fromUtf16(name));
        return t;
    }();
    return table;
}

// Runs a navigator operation; when it raises, logs and tries once more. A
// second failure is logged and swallowed (the result is then empty).
template<typename Result, typename Operation>
std::optional<Result> tryTwice(const QString &what, Operation operation)
{
    try {
        return operation();
    } catch (...) {
        logPrint(u"NavigateUtils: "_s + what + u" failed: "_s + describeException(std::current_exception()));
    }
    // The operation runs again from its start, so it should change nothing before a point where it
    // can raise; Navigator::replaceAll(), for one, resolves its location before it touches the
    // stack.
    try {
        return operation();
    } catch (...) {
        logPrint(u"NavigateUtils: fallback "_s + what + u" also failed: "_s
                 + describeException(std::current_exception()));
    }
    return std::nullopt;
}

// GCC 12 may destroy a temporary awaited in a co_return expression twice:
// the awaited task is always a named local.
QCoro::Task<QVariant> waitFor(std::shared_ptr<RouteResult> state)
{
    QCoro::Task<QVariant> wait = awaitRouteResult(std::move(state));
    QVariant result = co_await std::move(wait);
    co_return result;
}

} // namespace

NavigateUtils &NavigateUtils::instance()
{
    static NavigateUtils utils;
    return utils;
}

void NavigateUtils::attach(Navigator *navigator)
{
    m_navigator = navigator;
}

void NavigateUtils::detach(Navigator *navigator)
{
    // If navigator B attached after A, the late destruction of A must not clear B, so a navigator
    // can remove just itself.
    if (m_navigator == navigator)
        m_navigator = nullptr;
}

std::optional<QString> NavigateUtils::convertRouteNameToPath(const QString &routeName)
{
    const auto &table = routeNames();
    // The table comes before the slash test, or aliases would pass through unchanged: "/home"
    // gives "/", an unlisted "/x" gives "/x", and "x" gives nothing.
    if (const auto it = table.constFind(routeName); it != table.constEnd())
        return *it;
    if (routeName.startsWith(u'/'))
        return routeName;
    return std::nullopt;
}

bool NavigateUtils::canPop() const
{
    return m_navigator && m_navigator->canPop();
}

// The parameters are taken by value because they live in the coroutine frame while the page stays
// open, long after the caller's own strings may be gone.
QCoro::Task<QVariant> NavigateUtils::pushNamed(QString routeName, QVariant arguments)
{
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator)
        throw AppError(kNoContext);
    const std::optional<QString> path = convertRouteNameToPath(routeName);
    if (!path) {
        logPrint(u"Unknown route: "_s + routeName);
        co_return QVariant();
    }
    // The lambda hands back the shared result state, not the entry, because the entry can be
    // deleted while this coroutine waits. The QPointer is tested on each try, since the first one
    // may have run code that destroyed the navigator.
    const auto state = tryTwice<std::shared_ptr<RouteResult>>(u"push"_s, [&] {
        if (!navigator)
            throw AppError(kNoContext);
        return navigator->push(*path, arguments)->resultState();
    });
    // Both tries failed: the caller gets the same empty value as from a page closed with no
    // result.
    if (!state)
        co_return QVariant();
    QCoro::Task<QVariant> closing = waitFor(*state);
    QVariant result = co_await std::move(closing);
    co_return result;
}

void NavigateUtils::pop(const QVariant &result)
{
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator) {
        logPrint(kNoContext);
        return;
    }
    // bool stands in for an operation without a value, since std::optional cannot hold void.
    tryTwice<bool>(u"pop"_s, [&] {
        if (!navigator)
            throw AppError(kNoContext);
        // With one page and no overlay there is nothing to close: a stack of just "/play/audio"
        // becomes "/".
        if (navigator->canPop())
            navigator->pop(result);
        else
            navigator->replaceAll(QString::fromUtf16(Navigator::kInitialLocation));
        return true;
    });
}

// Nothing is awaited here, so the replacement has been tried by the time the call returns; the
// task serves to carry the exception.
QCoro::Task<> NavigateUtils::pushNamedAndRemoveUntil(QString routeName)
{
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator)
        throw AppError(kNoContext);
    const std::optional<QString> path = convertRouteNameToPath(routeName);
    if (!path) {
        logPrint(u"Unknown route: "_s + routeName);
        co_return;
    }
    tryTwice<bool>(u"stack replacement"_s, [&] {
        if (!navigator)
            throw AppError(kNoContext);
        navigator->replaceAll(*path);
        return true;
    });
}

QCoro::Task<QVariant> NavigateUtils::pushPage(QString pageName, QVariant argument)
{
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator)
        throw AppError(kNoContext);
    const auto state = tryTwice<std::shared_ptr<RouteResult>>(u"push"_s, [&] {
        if (!navigator)
            throw AppError(kNoContext);
        return navigator->pushPage(pageName, argument)->resultState();
    });
    if (!state)
        co_return QVariant();
    QCoro::Task<QVariant> closing = waitFor(*state);
    QVariant result = co_await std::move(closing);
    co_return result;
}

QCoro::Task<QVariant> NavigateUtils::showOverlay(QString qmlFile, QVariant argument, OverlayOptions options)
{
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator)
        throw AppError(kNoContext);
    const auto state = tryTwice<std::shared_ptr<RouteResult>>(u"overlay"_s, [&] {
        if (!navigator)
            throw AppError(kNoContext);
        return navigator->showOverlay(qmlFile, argument, options)->resultState();
    });
    if (!state)
        co_return QVariant();
    QCoro::Task<QVariant> closing = waitFor(*state);
    QVariant result = co_await std::move(closing);
    co_return result;
}
