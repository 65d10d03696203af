/*
 * Turns a message key into a text for the current locale, and keeps track of the S objects that
 * announce a change of locale. Each getter passes its own name to text(), which finds the English
 * default in the message table and hands both to Intl::lookup. load() registers the catalogue,
 * stores the locale name, selects the S for that name and then emits localeChanged on every live
 * S. The lists and pointers kept here are process-wide and have no locking, so they belong to the
 * UI thread.
 */
#include "base/intl/S.h"

#include "base/AppError.h"
#include "base/intl/LocalizationScope.h"
#include "base/intl/MessageCatalogue.h"
#include "base/intl/MessageTable.h"

#include <QHash>
#include <QJSEngine>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every S alive; a change of the current locale notifies each of them.
// Kept to the end of the process (an S may go after the statics do).
QList<S *> &liveInstances()
{
    static auto *instances = new QList<S *>;
    return *instances;
}

// One instance per loaded locale name: "a new S per load" would only pile up
// identical objects. They live as long as the process: the table is never
// destroyed, so they are not left behind as unreachable at exit.
QHash<QString, S *> &loadedInstances()
{
    static auto *instances = new QHash<QString, S *>;
    return *instances;
}

// Null until the first load and again after resetForTesting(). It gives a reference to the pointer
// so that both can assign through the call.
S *&currentInstance()
{
    static S *instance = nullptr;
    return instance;
}

// A binary search, so the table must stay sorted by the same < used here; a row out of order could
// be missed and its getter would lose its default.
QStringView defaultTextOf(QStringView key)
{
    const auto table = messageTable();
    const auto it = std::lower_bound(table.begin(), table.end(), key,
                                     [](const MessageRow &row, QStringView k) { return row.key < k; });
    // For an absent key lower_bound gives a later row or the end. Without the equality test a
    // neighbouring key's text would be returned instead of a null view.
    if (it == table.end() || it->key != key)
        return {};
    return it->en;
}

} // namespace

S::S(QObject *parent) : QObject(parent)
{
    liveInstances().append(this);
}

S::~S()
{
    // Must happen before the object is gone, or the next notifyLocaleChanged() would emit on a
    // destroyed S.
    liveInstances().removeAll(this);
}

S *S::defaultInstance()
{
    static S *instance = new S;
    return instance;
}

S *S::create(QQmlEngine *, QJSEngine *)
{
    S *instance = defaultInstance();
    // The QML engine would otherwise own what a singleton factory returns and delete it, leaving
    // defaultInstance() with a dangling pointer.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString S::localeNameOf(const AppLocale &locale)
{
    return Intl::canonicalizedLocale(locale.name());
}

S *S::load(const AppLocale &locale)
{
    const QString name = localeNameOf(locale);
    // The result is not used: a name that no catalogue serves still becomes current, and the
    // getters then give their defaults.
    Intl::initializeMessages(name);
    const bool changed = Intl::setCurrentLocaleName(name);
    // operator[] inserts a null pointer for a name not loaded before, and the reference lets the
    // next lines fill that slot. Loading en, zh and en again creates two objects; the third call
    // gives the first one back.
    S *&instance = loadedInstances()[name];
    if (!instance)
        instance = new S;
    currentInstance() = instance;
    // Notifying comes after the name and the instance are set, so a handler that calls current()
    // or reads a text already gets the new locale. Loading the same name twice in a row stays
    // silent the second time.
    if (changed)
        notifyLocaleChanged();
    return instance;
}

S *S::current()
{
    return currentInstance();
}

S *S::of(const LocalizationScope *scope)
{
    if (S *instance = maybeOf(scope))
        return instance;
    throw AppError(u"No instance of S present in the localisation scope."_s);
}

S *S::maybeOf(const LocalizationScope *scope)
{
    return scope ? scope->localizations() : nullptr;
}

void S::resetForTesting()
{
    Intl::resetForTesting();
    // loadedInstances() is left alone, so loading a name seen before the reset gives the same
    // object again.
    currentInstance() = nullptr;
    notifyLocaleChanged();
}

void S::notifyLocaleChanged()
{
    // A copy, because a handler may create another S, which appends to the live list while the
    // loop runs. The new one is not notified in this round.
    const QList<S *> instances = liveInstances();
    for (S *instance : instances)
        Q_EMIT instance->localeChanged();
}

QString S::text(QStringView key)
{
    return Intl::lookup(key, defaultTextOf(key));
}

// The getters: each reads the key of its own name.
#define HEYIN_MESSAGE_GETTER(name) \
    QString S::name() const { return text(u"" #name); }
// The u"" and the stringized name join into one UTF-16 literal, so confirmStr() asks for
// u"confirmStr". Renaming a getter therefore changes the key it looks up. The literal lives as
// long as the program, so a view of it stays valid.
HEYIN_MESSAGE_GETTER(addSubscription)
HEYIN_MESSAGE_GETTER(andStr)
HEYIN_MESSAGE_GETTER(appName)
HEYIN_MESSAGE_GETTER(appVersion)
HEYIN_MESSAGE_GETTER(cameraPermissionTips)
HEYIN_MESSAGE_GETTER(cameraStr)
HEYIN_MESSAGE_GETTER(cancel)
HEYIN_MESSAGE_GETTER(cancelCollectTipsStr)
HEYIN_MESSAGE_GETTER(cleanAll)
HEYIN_MESSAGE_GETTER(cleanCacheStr)
HEYIN_MESSAGE_GETTER(cleanPlayRecentlyStr)
HEYIN_MESSAGE_GETTER(cleanTipsContentStr)
HEYIN_MESSAGE_GETTER(collectListStr)
HEYIN_MESSAGE_GETTER(collectStr)
HEYIN_MESSAGE_GETTER(collectionStr)
HEYIN_MESSAGE_GETTER(commitStr)
HEYIN_MESSAGE_GETTER(confirmPwdStr)
HEYIN_MESSAGE_GETTER(confirmStr)
HEYIN_MESSAGE_GETTER(deleteAccountStr)
HEYIN_MESSAGE_GETTER(deleteStr)
HEYIN_MESSAGE_GETTER(downloadManagerStr)
HEYIN_MESSAGE_GETTER(downloadingCompleted)
HEYIN_MESSAGE_GETTER(downloadingStr)
HEYIN_MESSAGE_GETTER(editProfileStr)
HEYIN_MESSAGE_GETTER(editPwdStr)
HEYIN_MESSAGE_GETTER(editPwdTips)
HEYIN_MESSAGE_GETTER(editStr)
HEYIN_MESSAGE_GETTER(emailStr)
HEYIN_MESSAGE_GETTER(errUserAccountStr)
HEYIN_MESSAGE_GETTER(exitStr)
HEYIN_MESSAGE_GETTER(expendMoreReplyReplyStr)
HEYIN_MESSAGE_GETTER(feedbackMaxPic)
HEYIN_MESSAGE_GETTER(feedbackTypeLabel)
HEYIN_MESSAGE_GETTER(findPasswordInputUserName)
HEYIN_MESSAGE_GETTER(findPasswordStr)
HEYIN_MESSAGE_GETTER(getVerificationCodeStr)
HEYIN_MESSAGE_GETTER(goEditPwdStr)
HEYIN_MESSAGE_GETTER(goToHomeStr)
HEYIN_MESSAGE_GETTER(handoutsDetailsStr)
HEYIN_MESSAGE_GETTER(handoutsStr)
HEYIN_MESSAGE_GETTER(hintInputEmailAddress)
HEYIN_MESSAGE_GETTER(hintInputPasswordStr)
HEYIN_MESSAGE_GETTER(hintInputStr)
HEYIN_MESSAGE_GETTER(hintInputUserAccountStr)
HEYIN_MESSAGE_GETTER(hintNewPwdStr)
HEYIN_MESSAGE_GETTER(hintRecommendSearch)
HEYIN_MESSAGE_GETTER(hintVerificationCodeStr)
HEYIN_MESSAGE_GETTER(homeLookMore)
HEYIN_MESSAGE_GETTER(homeMe)
HEYIN_MESSAGE_GETTER(homeMineRec)
HEYIN_MESSAGE_GETTER(homeRecHistory)
HEYIN_MESSAGE_GETTER(homeRecMyCollect)
HEYIN_MESSAGE_GETTER(homeRecSubUpdate)
HEYIN_MESSAGE_GETTER(homeRecommend)
HEYIN_MESSAGE_GETTER(homeSort)
HEYIN_MESSAGE_GETTER(homeSubscription)
HEYIN_MESSAGE_GETTER(homeTodayUpdate)
HEYIN_MESSAGE_GETTER(hotTagsStr)
HEYIN_MESSAGE_GETTER(loginStr)
HEYIN_MESSAGE_GETTER(logoutStr)
HEYIN_MESSAGE_GETTER(mineAboutUsStr)
HEYIN_MESSAGE_GETTER(mineEditProfile)
HEYIN_MESSAGE_GETTER(mineFeedbackStr)
HEYIN_MESSAGE_GETTER(mineLoginNow)
HEYIN_MESSAGE_GETTER(mineLoginTips)
HEYIN_MESSAGE_GETTER(mineQuestionStr)
HEYIN_MESSAGE_GETTER(mineServiceStr)
HEYIN_MESSAGE_GETTER(msgListStr)
HEYIN_MESSAGE_GETTER(newPwdStr)
HEYIN_MESSAGE_GETTER(nextStr)
HEYIN_MESSAGE_GETTER(noAccountStr)
HEYIN_MESSAGE_GETTER(playAll)
HEYIN_MESSAGE_GETTER(playAllStr)
HEYIN_MESSAGE_GETTER(privacyPolicy)
HEYIN_MESSAGE_GETTER(privacyPolicyStr)
HEYIN_MESSAGE_GETTER(programStr)
HEYIN_MESSAGE_GETTER(questionLabelStr)
HEYIN_MESSAGE_GETTER(reacquireVerificationCode)
HEYIN_MESSAGE_GETTER(readAcceptStr)
HEYIN_MESSAGE_GETTER(recentlyPlay)
HEYIN_MESSAGE_GETTER(recentlyPlayedStr)
HEYIN_MESSAGE_GETTER(registerAccountTipsStr)
HEYIN_MESSAGE_GETTER(registerNowStr)
HEYIN_MESSAGE_GETTER(registerStr)
HEYIN_MESSAGE_GETTER(registerTipsStr)
HEYIN_MESSAGE_GETTER(replyStr)
HEYIN_MESSAGE_GETTER(requestStr)
HEYIN_MESSAGE_GETTER(returnStr)
HEYIN_MESSAGE_GETTER(scanQrCode)
HEYIN_MESSAGE_GETTER(scanResult)
HEYIN_MESSAGE_GETTER(searchHistoryStr)
HEYIN_MESSAGE_GETTER(selectedCommentsStr)
HEYIN_MESSAGE_GETTER(selectedStr)
HEYIN_MESSAGE_GETTER(selectorAllStr)
HEYIN_MESSAGE_GETTER(selectorFavoriteStr)
HEYIN_MESSAGE_GETTER(selectorRecTagsStr)
HEYIN_MESSAGE_GETTER(selectorRecTagsTipsStr)
HEYIN_MESSAGE_GETTER(settingStr)
HEYIN_MESSAGE_GETTER(skipStr)
HEYIN_MESSAGE_GETTER(subscribedStr)
HEYIN_MESSAGE_GETTER(subscriptionListStr)
HEYIN_MESSAGE_GETTER(thisChapterListStr)
HEYIN_MESSAGE_GETTER(updateTodayTipsStr)
HEYIN_MESSAGE_GETTER(userAgeStr)
HEYIN_MESSAGE_GETTER(userAgreement)
HEYIN_MESSAGE_GETTER(userAgreementStr)
HEYIN_MESSAGE_GETTER(userEmailStr)
HEYIN_MESSAGE_GETTER(userGenderStr)
HEYIN_MESSAGE_GETTER(userNicknameStr)
HEYIN_MESSAGE_GETTER(verificationCodeStr)
HEYIN_MESSAGE_GETTER(welcomeTipsStr)
#undef HEYIN_MESSAGE_GETTER

bool AppLocalizationDelegate::isSupported(const AppLocale &locale)
{
    // The comparison is case-sensitive and ignores the other parts of the locale: "zh" passes with
    // whatever region, while "ZH" and "fr" do not.
    for (const QString &language : {u"en"_s, u"zh"_s}) {
        if (language == locale.language)
            return true;
    }
    return false;
}

S *AppLocalizationDelegate::load(const AppLocale &locale)
{
    return S::load(locale);
}
