#pragma once

#include "bean/UpdateVersionBean.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The me tab's data (slot 4 of the home frame): the profile head, and for the
// whole app the anonymous device id. Created once by the frame.
class HomeMeViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString userAvatar READ userAvatar NOTIFY changed)
    // Signed in, but the last load of the profile failed: the stored profile
    // is shown with an error and 重试.
    Q_PROPERTY(bool profileFailed READ profileFailed NOTIFY changed)
    Q_PROPERTY(QString aboutUsUrl READ aboutUsUrl NOTIFY changed)
    Q_PROPERTY(QString faqUrl READ faqUrl NOTIFY changed)
    Q_PROPERTY(bool hasNewAppVersion READ hasNewAppVersion NOTIFY changed)
    Q_PROPERTY(QString appVersionName READ appVersionName NOTIFY changed)
public:
    explicit HomeMeViewModel(QObject *parent = nullptr);

    QString userId() const { return m_userId; }
    QString userName() const { return m_userName; }
    QString userAvatar() const { return m_userAvatar; }
    bool profileFailed() const { return m_profileFailed; }
    QString aboutUsUrl() const { return m_aboutUsUrl; }
    QString faqUrl() const { return m_faqUrl; }
    bool hasNewAppVersion() const { return m_hasNewAppVersion; }
    QString appVersionName() const { return m_appVersionName; }
    std::optional<UpdateVersionBean> newVersionInfo() const { return m_newVersionInfo; }
    // The head's three fields emptied without a notification.
    void clearUserQuietly() { clearUser(); }
    // A plain field write, as the frame makes it (no notification).
    void setUserId(const QString &userId) { m_userId = userId; }

    // Refreshes the signed-in user's profile and stores it. A 401 or a profile
    // without id clears the head and stores nothing. Any other failure (the
    // server away, 5xx, a refused redirect, an answer that is not JSON)
    // keeps the listener signed in: the stored name and picture with
    // profileFailed. A background load (the tab's own, at start or after a
    // sign-in event) does not open the login page on a 401: the head shows
    // the signed-out view.
    QCoro::Task<> queryUserInfo(bool background = false);
    Q_INVOKABLE void startQueryUserInfo(bool background = false);
    // userName and userAvatar from the stored profile; no notification.
    void userProfileInfo();
    // Asks the server for a device id while none is stored; stores it only
    // when the answer carries one. No notification.
    QCoro::Task<> createDefUserId();
    Q_INVOKABLE void startCreateDefUserId();

    // The server's web addresses into the two fields and the preferences.
    // A failed request (every address absent) stores nothing. Only the tab
    // asks them, by itself: a 401 does not open the login page.
    QCoro::Task<> querySettingWebUrlData();
    // The installed version text; notifies.
    void queryAppVersion();
    // The manual version rule: a newer version code than the installed
    // version text without its dots. Notifies once on every path.
    QCoro::Task<> queryNewAppVersion();
    // The update dialog for newVersionInfo, without the ignore option.
    Q_INVOKABLE void showUpdateDialog();

Q_SIGNALS:
    void changed();

protected:
    void clearUser();

    QString m_userId;
    QString m_userName;
    QString m_userAvatar;
    bool m_profileFailed = false;
    QString m_aboutUsUrl;
    QString m_faqUrl;
    bool m_hasNewAppVersion = false;
    QString m_appVersionName;
    std::optional<UpdateVersionBean> m_newVersionInfo;
};
