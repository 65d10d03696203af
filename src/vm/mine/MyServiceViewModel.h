#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The service page's two documents, opened through "/web" with the address
// the preferences hold at the moment of the tap (empty when none is stored).
class MyServiceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    Q_INVOKABLE void openUserAgreement(const QString &title);
    Q_INVOKABLE void openPrivacyPolicy(const QString &title);
};
