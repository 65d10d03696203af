#include "utils/AppUtils.h"

#include "net/ErrMsgBean.h"
#include "utils/LogUtils.h"
#include "utils/ToastHost.h"

#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

AppUtils &AppUtils::instance()
{
    static AppUtils utils;
    return utils;
}

AppUtils *AppUtils::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void AppUtils::showToast(const QString &text)
{
    ToastHost::instance().show(text);
}

QString AppUtils::netErrMsgText(const NetError &error)
{
    // First matching row wins.
    if (error.kind == NetErrorKind::Connection)
        return u"网络未连接，请检查 Wi-Fi 或移动数据"_s;
    if (!error.hasResponse)
        return error.message.isEmpty() ? QString() : u"网络异常，稍后再试"_s;
    if (error.body.isEmpty())
        return u"请求失败：未知错误"_s;
    const ErrMsgBean bean = ErrMsgBean::fromBody(error.body);
    if (bean.error && bean.error->message)
        return *bean.error->message;
    // Another object, or a body that is not a JSON object at all (an HTML page).
    return u"网络异常，稍后再试"_s;
}

void AppUtils::showNetErrMsg(const NetError &error)
{
    showToast(netErrMsgText(error));
}

void AppUtils::printErrByRepository(const QString &repository, const QString &method, const NetError &error)
{
    logPrint(repository + u"  ->  "_s + method + u':' + error.message);
    showNetErrMsg(error);
}
