#pragma once

#include "bean/AccountBeans.h"
#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// "编辑资料": the signed-in listener's profile as the preferences hold it, and
// the changes of avatar, gender and age range, each sent as soon as chosen.
// The page never reloads the profile from the server.
class EditProfileViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(QString genderLabel READ genderLabel NOTIFY changed)
    Q_PROPERTY(QString ageLabel READ ageLabel NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
public:
    explicit EditProfileViewModel(QObject *parent = nullptr);

    static const QString kAgePickerQml;
    static const QString kGenderPickerQml;

    // Age ranges 1..6 in order.
    static const QStringList &ageLabels();
    // The label of a stored age range; "" outside 1..6.
    static QString ageLabelFor(int ageRange);
    // 1 "男", 2 "女", anything else "".
    static QString genderLabelFor(int gender);
    // The "data" of a picker's closing value when it is a map holding an integer.
    static std::optional<int> pickedNumber(const QVariant &result);

    QString avatarUrl() const { return m_avatarUrl; }
    QString userName() const { return m_userName; }
    QString userId() const { return m_userId; }
    QString genderLabel() const { return m_genderLabel; }
    QString ageLabel() const { return m_ageLabel; }
    QString email() const { return m_email; }

    // The texts again from the preferences.
    void fillFromPreferences();

    Q_INVOKABLE void showAgePickerDialog();
    Q_INVOKABLE void showGenderPickerDialog();
    Q_INVOKABLE void showPicSelectorDialog();
    Q_INVOKABLE void openEditEmail();
    Q_INVOKABLE void openEditPassword();

    QCoro::Task<> agePickerFlow();
    QCoro::Task<> genderPickerFlow();
    QCoro::Task<> picSelectorFlow();

    QCoro::Task<> editUserAge(int ageRange);
    QCoro::Task<> editUserGender(int gender);
    // The copy of `path` that is uploaded: "图片异常" and none when it cannot be made.
    static std::optional<QString> compressImage(const QString &path);
    QCoro::Task<> uploadFileToService(QString path);
    QCoro::Task<> editUserIcon(QString resourceId);

Q_SIGNALS:
    void changed();

private:
    // A picker sheet; the picked number, if any, goes to `change`.
    QCoro::Task<> pickNumberThen(QString sheetQml, QCoro::Task<> (EditProfileViewModel::*change)(int));
    // Stores the profile a change answered and shows `text` in its row.
    QCoro::Task<> storeProfileThenLabel(QCoro::Task<UserInfoBean> request, QString EditProfileViewModel::*label,
                                        QString text);

    QString m_avatarUrl;
    QString m_userName;
    QString m_userId;
    QString m_genderLabel;
    QString m_ageLabel;
    QString m_email;
    StateEx m_stateEx{QStringLiteral("EditProfilePage")};
};
