#pragma once

#include <QCoro/QCoroQmlTask>
#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What pages call to navigate; forwards to NavigateUtils. From QML the
// operations never raise: a failure is logged and the task completes empty.
class NavigatorProxy : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static NavigatorProxy &instance();
    static NavigatorProxy *create(QQmlEngine *, QJSEngine *);

    // Completes (then(fn)) with the value the pushed page closes with.
    Q_INVOKABLE QCoro::QmlTask pushNamed(const QString &routeName, const QVariant &arguments = {});
    Q_INVOKABLE void pop(const QVariant &result = {});
    // The predicate is accepted for callers that pass one; the whole stack is always replaced.
    Q_INVOKABLE QCoro::QmlTask pushNamedAndRemoveUntil(const QString &routeName, const QJSValue &predicate = {});
    Q_INVOKABLE bool canPop() const;

private:
    NavigatorProxy() = default;
};
