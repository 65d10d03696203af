#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The sign-in gate: signed in means a non-empty preference "token". For the
// feedback entries a listener who is not signed in is offered a choice between
// signing in and e-mail feedback instead.
class LoginCheckUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    static LoginCheckUtils &instance();
    static LoginCheckUtils *create(QQmlEngine *, QJSEngine *);

    static const QString kChoiceDialogQml;
    static const QString kEmailDialogQml;
    // The support address the e-mail feedback dialog and the app feedback
    // page show and copy: the "supportEmail" entry of the app's configuration
    // file (not the preferences, which a logout clears), else this default.
    static const QString kSupportEmail;
    static const QString kSupportEmailKey;
    static QString configFilePath();

    Q_INVOKABLE bool isUserLoggedIn() const;
    // True when signed in; otherwise opens the choice dialog (without waiting
    // for it) and gives false.
    Q_INVOKABLE bool checkLoginForFeedback();
    Q_INVOKABLE void showEmailFeedbackDialog();
    // The support address on the clipboard, with its toast.
    Q_INVOKABLE void copySupportEmail();

    QString supportEmail() const;

private:
    LoginCheckUtils() = default;
};
