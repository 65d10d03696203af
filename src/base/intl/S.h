/*
 * Offers each catalogued text both as a C++ getter and as a QML property, and switches the
 * language of all of them at once. C++ reaches an S through current(), currentOrDefault() or a
 * LocalizationScope, while QML gets the shared one from create(). The current locale is kept
 * outside S, so an instance obtained before a load is not stale afterwards: localeChanged tells
 * its bindings to call their getters again, and these read the new locale. AppLocalizationDelegate
 * is a stateless front to the same load.
 */
#pragma once

#include "base/AppLocale.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LocalizationScope;
// Needed only as a parameter type of create(), so users of this header need not pull in the
// engine's own header.
class QQmlEngine;
class QJSEngine;

// The catalogued texts: one getter per message key the app reads. Each getter
// reads the current locale at the time of the call and falls back to its
// default text, the English catalogue's text. S holds no state, so every
// instance gives the same texts; each notifies when the current locale
// changes, so QML bindings such as `text: S.confirmStr` follow.
class S : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString addSubscription READ addSubscription NOTIFY localeChanged)
    Q_PROPERTY(QString andStr READ andStr NOTIFY localeChanged)
    Q_PROPERTY(QString appName READ appName NOTIFY localeChanged)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY localeChanged)
    Q_PROPERTY(QString cameraPermissionTips READ cameraPermissionTips NOTIFY localeChanged)
    Q_PROPERTY(QString cameraStr READ cameraStr NOTIFY localeChanged)
    Q_PROPERTY(QString cancel READ cancel NOTIFY localeChanged)
    Q_PROPERTY(QString cancelCollectTipsStr READ cancelCollectTipsStr NOTIFY localeChanged)
    Q_PROPERTY(QString cleanAll READ cleanAll NOTIFY localeChanged)
    Q_PROPERTY(QString cleanCacheStr READ cleanCacheStr NOTIFY localeChanged)
    Q_PROPERTY(QString cleanPlayRecentlyStr READ cleanPlayRecentlyStr NOTIFY localeChanged)
    Q_PROPERTY(QString cleanTipsContentStr READ cleanTipsContentStr NOTIFY localeChanged)
    Q_PROPERTY(QString collectListStr READ collectListStr NOTIFY localeChanged)
    Q_PROPERTY(QString collectStr READ collectStr NOTIFY localeChanged)
    Q_PROPERTY(QString collectionStr READ collectionStr NOTIFY localeChanged)
    Q_PROPERTY(QString commitStr READ commitStr NOTIFY localeChanged)
    Q_PROPERTY(QString confirmPwdStr READ confirmPwdStr NOTIFY localeChanged)
    Q_PROPERTY(QString confirmStr READ confirmStr NOTIFY localeChanged)
    Q_PROPERTY(QString deleteAccountStr READ deleteAccountStr NOTIFY localeChanged)
    Q_PROPERTY(QString deleteStr READ deleteStr NOTIFY localeChanged)
    Q_PROPERTY(QString downloadManagerStr READ downloadManagerStr NOTIFY localeChanged)
    Q_PROPERTY(QString downloadingCompleted READ downloadingCompleted NOTIFY localeChanged)
    Q_PROPERTY(QString downloadingStr READ downloadingStr NOTIFY localeChanged)
    Q_PROPERTY(QString editProfileStr READ editProfileStr NOTIFY localeChanged)
    Q_PROPERTY(QString editPwdStr READ editPwdStr NOTIFY localeChanged)
    Q_PROPERTY(QString editPwdTips READ editPwdTips NOTIFY localeChanged)
    Q_PROPERTY(QString editStr READ editStr NOTIFY localeChanged)
    Q_PROPERTY(QString emailStr READ emailStr NOTIFY localeChanged)
    Q_PROPERTY(QString errUserAccountStr READ errUserAccountStr NOTIFY localeChanged)
    Q_PROPERTY(QString exitStr READ exitStr NOTIFY localeChanged)
    Q_PROPERTY(QString expendMoreReplyReplyStr READ expendMoreReplyReplyStr NOTIFY localeChanged)
    Q_PROPERTY(QString feedbackMaxPic READ feedbackMaxPic NOTIFY localeChanged)
    Q_PROPERTY(QString feedbackTypeLabel READ feedbackTypeLabel NOTIFY localeChanged)
    Q_PROPERTY(QString findPasswordInputUserName READ findPasswordInputUserName NOTIFY localeChanged)
    Q_PROPERTY(QString findPasswordStr READ findPasswordStr NOTIFY localeChanged)
    Q_PROPERTY(QString getVerificationCodeStr READ getVerificationCodeStr NOTIFY localeChanged)
    Q_PROPERTY(QString goEditPwdStr READ goEditPwdStr NOTIFY localeChanged)
    Q_PROPERTY(QString goToHomeStr READ goToHomeStr NOTIFY localeChanged)
    Q_PROPERTY(QString handoutsDetailsStr READ handoutsDetailsStr NOTIFY localeChanged)
    Q_PROPERTY(QString handoutsStr READ handoutsStr NOTIFY localeChanged)
    Q_PROPERTY(QString hintInputEmailAddress READ hintInputEmailAddress NOTIFY localeChanged)
    Q_PROPERTY(QString hintInputPasswordStr READ hintInputPasswordStr NOTIFY localeChanged)
    Q_PROPERTY(QString hintInputStr READ hintInputStr NOTIFY localeChanged)
    Q_PROPERTY(QString hintInputUserAccountStr READ hintInputUserAccountStr NOTIFY localeChanged)
    Q_PROPERTY(QString hintNewPwdStr READ hintNewPwdStr NOTIFY localeChanged)
    Q_PROPERTY(QString hintRecommendSearch READ hintRecommendSearch NOTIFY localeChanged)
    Q_PROPERTY(QString hintVerificationCodeStr READ hintVerificationCodeStr NOTIFY localeChanged)
    Q_PROPERTY(QString homeLookMore READ homeLookMore NOTIFY localeChanged)
    Q_PROPERTY(QString homeMe READ homeMe NOTIFY localeChanged)
    Q_PROPERTY(QString homeMineRec READ homeMineRec NOTIFY localeChanged)
    Q_PROPERTY(QString homeRecHistory READ homeRecHistory NOTIFY localeChanged)
    Q_PROPERTY(QString homeRecMyCollect READ homeRecMyCollect NOTIFY localeChanged)
    Q_PROPERTY(QString homeRecSubUpdate READ homeRecSubUpdate NOTIFY localeChanged)
    Q_PROPERTY(QString homeRecommend READ homeRecommend NOTIFY localeChanged)
    Q_PROPERTY(QString homeSort READ homeSort NOTIFY localeChanged)
    Q_PROPERTY(QString homeSubscription READ homeSubscription NOTIFY localeChanged)
    Q_PROPERTY(QString homeTodayUpdate READ homeTodayUpdate NOTIFY localeChanged)
    Q_PROPERTY(QString hotTagsStr READ hotTagsStr NOTIFY localeChanged)
    Q_PROPERTY(QString loginStr READ loginStr NOTIFY localeChanged)
    Q_PROPERTY(QString logoutStr READ logoutStr NOTIFY localeChanged)
    Q_PROPERTY(QString mineAboutUsStr READ mineAboutUsStr NOTIFY localeChanged)
    Q_PROPERTY(QString mineEditProfile READ mineEditProfile NOTIFY localeChanged)
    Q_PROPERTY(QString mineFeedbackStr READ mineFeedbackStr NOTIFY localeChanged)
    Q_PROPERTY(QString mineLoginNow READ mineLoginNow NOTIFY localeChanged)
    Q_PROPERTY(QString mineLoginTips READ mineLoginTips NOTIFY localeChanged)
    Q_PROPERTY(QString mineQuestionStr READ mineQuestionStr NOTIFY localeChanged)
    Q_PROPERTY(QString mineServiceStr READ mineServiceStr NOTIFY localeChanged)
    Q_PROPERTY(QString msgListStr READ msgListStr NOTIFY localeChanged)
    Q_PROPERTY(QString newPwdStr READ newPwdStr NOTIFY localeChanged)
    Q_PROPERTY(QString nextStr READ nextStr NOTIFY localeChanged)
    Q_PROPERTY(QString noAccountStr READ noAccountStr NOTIFY localeChanged)
    Q_PROPERTY(QString playAll READ playAll NOTIFY localeChanged)
    Q_PROPERTY(QString playAllStr READ playAllStr NOTIFY localeChanged)
    Q_PROPERTY(QString privacyPolicy READ privacyPolicy NOTIFY localeChanged)
    Q_PROPERTY(QString privacyPolicyStr READ privacyPolicyStr NOTIFY localeChanged)
    Q_PROPERTY(QString programStr READ programStr NOTIFY localeChanged)
    Q_PROPERTY(QString questionLabelStr READ questionLabelStr NOTIFY localeChanged)
    Q_PROPERTY(QString reacquireVerificationCode READ reacquireVerificationCode NOTIFY localeChanged)
    Q_PROPERTY(QString readAcceptStr READ readAcceptStr NOTIFY localeChanged)
    Q_PROPERTY(QString recentlyPlay READ recentlyPlay NOTIFY localeChanged)
    Q_PROPERTY(QString recentlyPlayedStr READ recentlyPlayedStr NOTIFY localeChanged)
    Q_PROPERTY(QString registerAccountTipsStr READ registerAccountTipsStr NOTIFY localeChanged)
    Q_PROPERTY(QString registerNowStr READ registerNowStr NOTIFY localeChanged)
    Q_PROPERTY(QString registerStr READ registerStr NOTIFY localeChanged)
    Q_PROPERTY(QString registerTipsStr READ registerTipsStr NOTIFY localeChanged)
    Q_PROPERTY(QString replyStr READ replyStr NOTIFY localeChanged)
    Q_PROPERTY(QString requestStr READ requestStr NOTIFY localeChanged)
    Q_PROPERTY(QString returnStr READ returnStr NOTIFY localeChanged)
    Q_PROPERTY(QString scanQrCode READ scanQrCode NOTIFY localeChanged)
    Q_PROPERTY(QString scanResult READ scanResult NOTIFY localeChanged)
    Q_PROPERTY(QString searchHistoryStr READ searchHistoryStr NOTIFY localeChanged)
    Q_PROPERTY(QString selectedCommentsStr READ selectedCommentsStr NOTIFY localeChanged)
    Q_PROPERTY(QString selectedStr READ selectedStr NOTIFY localeChanged)
    Q_PROPERTY(QString selectorAllStr READ selectorAllStr NOTIFY localeChanged)
    Q_PROPERTY(QString selectorFavoriteStr READ selectorFavoriteStr NOTIFY localeChanged)
    Q_PROPERTY(QString selectorRecTagsStr READ selectorRecTagsStr NOTIFY localeChanged)
    Q_PROPERTY(QString selectorRecTagsTipsStr READ selectorRecTagsTipsStr NOTIFY localeChanged)
    Q_PROPERTY(QString settingStr READ settingStr NOTIFY localeChanged)
    Q_PROPERTY(QString skipStr READ skipStr NOTIFY localeChanged)
    Q_PROPERTY(QString subscribedStr READ subscribedStr NOTIFY localeChanged)
    Q_PROPERTY(QString subscriptionListStr READ subscriptionListStr NOTIFY localeChanged)
    Q_PROPERTY(QString thisChapterListStr READ thisChapterListStr NOTIFY localeChanged)
    Q_PROPERTY(QString updateTodayTipsStr READ updateTodayTipsStr NOTIFY localeChanged)
    Q_PROPERTY(QString userAgeStr READ userAgeStr NOTIFY localeChanged)
    Q_PROPERTY(QString userAgreement READ userAgreement NOTIFY localeChanged)
    Q_PROPERTY(QString userAgreementStr READ userAgreementStr NOTIFY localeChanged)
    Q_PROPERTY(QString userEmailStr READ userEmailStr NOTIFY localeChanged)
    Q_PROPERTY(QString userGenderStr READ userGenderStr NOTIFY localeChanged)
    Q_PROPERTY(QString userNicknameStr READ userNicknameStr NOTIFY localeChanged)
    Q_PROPERTY(QString verificationCodeStr READ verificationCodeStr NOTIFY localeChanged)
    Q_PROPERTY(QString welcomeTipsStr READ welcomeTipsStr NOTIFY localeChanged)
public:
    // Takes the object off the list of live instances. An S given by load() or defaultInstance()
    // must not be deleted by its user, since the raw pointer stays stored and would be handed out
    // again.
    ~S() override;

    // Registers the catalogue serving the locale, makes its name current and
    // gives the instance for it, which becomes current(). Completes at once.
    static S *load(const AppLocale &locale);
    // The instance of the last load; nullptr before any load.
    static S *current();
    // current(), else the shared default: for C++ texts that may be read
    // before the first load.
    static S *currentOrDefault()
    {
        // Null before the first load and after resetForTesting(). Falling back does not make the
        // default instance current, so current() still gives nullptr afterwards. A caller may keep
        // the fallback: once a load has happened it gives the same texts as the loaded instance
        // and emits the same signal.
        S *loaded = current();
        return loaded ? loaded : defaultInstance();
    }
    // The instance the scope holds; raises AppError when it holds none.
    static S *of(const LocalizationScope *scope);
    // Gives nullptr both for a null scope and for a scope that holds no instance; of() builds on
    // it and turns either case into the exception.
    static S *maybeOf(const LocalizationScope *scope);

    // The shared instance QML uses (and the default of IntlUtils).
    static S *defaultInstance();
    // The factory that QML calls for the singleton. It ignores both engines and returns
    // defaultInstance(), marked as owned by C++, so a text bound before the first load shows its
    // default and is updated when load() emits on every live S.
    static S *create(QQmlEngine *, QJSEngine *);

    // The locale name of a load: the present parts joined by "_", in
    // canonical form.
    static QString localeNameOf(const AppLocale &locale);

    // Forgets loads and the current locale (tests).
    static void resetForTesting();

    // A text needs an entry in three lists: the Q_PROPERTY above, the declaration here and the
    // macro line in the source file. Each list has 111 entries in the same order. Without the
    // macro line a use of the getter fails to link; without the property C++ still works but QML
    // finds nothing under that name. The message table needs a row with the same key too, or there
    // is no default to fall back to.
    QString addSubscription() const;
    QString andStr() const;
    QString appName() const;
    QString appVersion() const;
    QString cameraPermissionTips() const;
    QString cameraStr() const;
    QString cancel() const;
    QString cancelCollectTipsStr() const;
    QString cleanAll() const;
    QString cleanCacheStr() const;
    QString cleanPlayRecentlyStr() const;
    QString cleanTipsContentStr() const;
    // Code-point order puts collectListStr and collectStr before collectionStr, because upper-case
    // letters come first: L is 76, S is 83 and i is 105. The message table is searched by halves
    // in this order, and a case-insensitive sort, which would put collectionStr first, would break
    // the search.
    QString collectListStr() const;
    QString collectStr() const;
    QString collectionStr() const;
    QString commitStr() const;
    QString confirmPwdStr() const;
    // With zh current, this asks for the key "confirmStr" and passes the English text of its row
    // as the default. If the Chinese catalogue has the key, its text is returned, otherwise the
    // English one. The result is a plain QString: C++ code that stores it keeps the old language
    // after a load unless it reads again on localeChanged.
    QString confirmStr() const;
    QString deleteAccountStr() const;
    QString deleteStr() const;
    QString downloadManagerStr() const;
    QString downloadingCompleted() const;
    QString downloadingStr() const;
    QString editProfileStr() const;
    QString editPwdStr() const;
    QString editPwdTips() const;
    QString editStr() const;
    QString emailStr() const;
    QString errUserAccountStr() const;
    QString exitStr() const;
    // The spelling is part of the key, because the macro turns the getter's name into the string
    // looked up. The table row has to match it letter for letter.
    QString expendMoreReplyReplyStr() const;
    QString feedbackMaxPic() const;
    QString feedbackTypeLabel() const;
    QString findPasswordInputUserName() const;
    QString findPasswordStr() const;
    // The leading "get" belongs to the key and is no accessor prefix, so QML also writes
    // S.getVerificationCodeStr.
    QString getVerificationCodeStr() const;
    QString goEditPwdStr() const;
    QString goToHomeStr() const;
    QString handoutsDetailsStr() const;
    QString handoutsStr() const;
    QString hintInputEmailAddress() const;
    QString hintInputPasswordStr() const;
    QString hintInputStr() const;
    QString hintInputUserAccountStr() const;
    QString hintNewPwdStr() const;
    QString hintRecommendSearch() const;
    QString hintVerificationCodeStr() const;
    QString homeLookMore() const;
    QString homeMe() const;
    QString homeMineRec() const;
    QString homeRecHistory() const;
    QString homeRecMyCollect() const;
    QString homeRecSubUpdate() const;
    QString homeRecommend() const;
    QString homeSort() const;
    QString homeSubscription() const;
    QString homeTodayUpdate() const;
    QString hotTagsStr() const;
    QString loginStr() const;
    QString logoutStr() const;
    QString mineAboutUsStr() const;
    QString mineEditProfile() const;
    QString mineFeedbackStr() const;
    QString mineLoginNow() const;
    QString mineLoginTips() const;
    QString mineQuestionStr() const;
    QString mineServiceStr() const;
    QString msgListStr() const;
    QString newPwdStr() const;
    QString nextStr() const;
    QString noAccountStr() const;
    // playAll and playAllStr are separate keys, so changing the text of one leaves the other as it
    // was. The shorter is a prefix of the longer and sorts first; the default search compares
    // whole keys, so neither can stand in for the other.
    QString playAll() const;
    QString playAllStr() const;
    // Another pair of separate keys, as are userAgreement and userAgreementStr below. Take care to
    // edit the row whose getter the screen in question really reads.
    QString privacyPolicy() const;
    QString privacyPolicyStr() const;
    QString programStr() const;
    QString questionLabelStr() const;
    QString reacquireVerificationCode() const;
    QString readAcceptStr() const;
    QString recentlyPlay() const;
    QString recentlyPlayedStr() const;
    QString registerAccountTipsStr() const;
    QString registerNowStr() const;
    QString registerStr() const;
    QString registerTipsStr() const;
    QString replyStr() const;
    QString requestStr() const;
    QString returnStr() const;
    QString scanQrCode() const;
    QString scanResult() const;
    QString searchHistoryStr() const;
    QString selectedCommentsStr() const;
    QString selectedStr() const;
    QString selectorAllStr() const;
    QString selectorFavoriteStr() const;
    QString selectorRecTagsStr() const;
    QString selectorRecTagsTipsStr() const;
    QString settingStr() const;
    QString skipStr() const;
    QString subscribedStr() const;
    QString subscriptionListStr() const;
    QString thisChapterListStr() const;
    QString updateTodayTipsStr() const;
    QString userAgeStr() const;
    QString userAgreement() const;
    QString userAgreementStr() const;
    QString userEmailStr() const;
    QString userGenderStr() const;
    QString userNicknameStr() const;
    QString verificationCodeStr() const;
    QString welcomeTipsStr() const;

Q_SIGNALS:
    // The notify signal of every property, so one emission makes QML evaluate all bindings to this
    // object again. It carries no argument; handlers read what they need. load() emits it only
    // when the locale name differs from the one before, and it compares names, not texts: going
    // from one region of a language to another emits even if the same catalogue serves both.
    void localeChanged();

private:
    // Private, so new instances come only from the static functions of S. It also keeps QML from
    // constructing the singleton itself: with no public default constructor, the engine has to go
    // through create() and shares the C++ default instance.
    explicit S(QObject *parent = nullptr);
    // Static because the text depends on the key and the current locale alone. A key that neither
    // the current catalogue nor the table has gives an empty text, not an error.
    static QString text(QStringView key);
    // Reaches the default instance and those of earlier loads as well as the current one, since
    // bindings may hold on to whichever they were given.
    static void notifyLocaleChanged();
};

// Tells the localisation scope whether S serves a locale and loads it.
class AppLocalizationDelegate
{
public:
    // Compares the language code only, with "en" and then "zh".
    static bool isSupported(const AppLocale &locale);
    // Does not call isSupported() itself. A locale with the language "fr" would be loaded like
    // another: its name becomes current and it gets an S of its own, so the caller has to ask
    // first if that is not wanted.
    static S *load(const AppLocale &locale);
    // The delegate has no fields, so a replacement cannot differ from the one before and gives no
    // reason to load again. A change of locale is a matter for load() instead.
    static bool shouldReload() { return false; }
};
