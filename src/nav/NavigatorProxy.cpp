/*
 * Gives QML access to NavigateUtils through one static object. The two coroutine helpers await the
 * facade's task inside a try block and complete with an empty value on failure, and QCoro::QmlTask
 * passes their outcome to QML. pop() and canPop() forward directly.
 */
#include "nav/NavigatorProxy.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"

#include <QJSEngine>

using namespace Qt::StringLiterals;

namespace {

// An exception must not reach QML's event loop: log it, complete with nothing.
QCoro::Task<QVariant> guardedPush(QString routeName, QVariant arguments)
{
    // pushNamed() is a coroutine, so what it throws is kept in the task and surfaces at the
    // co_await below, inside the try.
    QCoro::Task<QVariant> push = NavigateUtils::instance().pushNamed(routeName, arguments);
    QVariant result;
    try {
        result = co_await std::move(push);
    } catch (...) {
        logPrint(describeException(std::current_exception()));
    }
    co_return result;
}

QCoro::Task<QVariant> guardedReplace(QString routeName)
{
    QCoro::Task<> replace = NavigateUtils::instance().pushNamedAndRemoveUntil(routeName);
    try {
        co_await std::move(replace);
    } catch (...) {
        logPrint(describeException(std::current_exception()));
    }
    co_return QVariant();
}

} // namespace

NavigatorProxy &NavigatorProxy::instance()
{
    static NavigatorProxy proxy;
    return proxy;
}

NavigatorProxy *NavigatorProxy::create(QQmlEngine *, QJSEngine *)
{
    // The proxy is a function-local static, so the QML engine must not take ownership and delete
    // it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QCoro::QmlTask NavigatorProxy::pushNamed(const QString &routeName, const QVariant &arguments)
{
    return guardedPush(routeName, arguments);
}

void NavigatorProxy::pop(const QVariant &result)
{
    NavigateUtils::instance().pop(result);
}

QCoro::QmlTask NavigatorProxy::pushNamedAndRemoveUntil(const QString &routeName, const QJSValue &)
{
    return guardedReplace(routeName);
}

bool NavigatorProxy::canPop() const
{
    return NavigateUtils::instance().canPop();
}
