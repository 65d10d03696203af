/*
 * Checks how a sign-in answer is written to the preferences file and how the login gate reads it
 * back. init() sets up temporary directories and reloads the UserData singleton, and cleanup()
 * takes both down in reverse. The table rows feed tokens or raw JSON answers through the AppUtils,
 * UserData and LoginCheckUtils singletons, which outlive a single test. Saved values are compared
 * in the file itself and again through the singletons.
 */
#include "base/AppConfig.h"
#include "bean/AccountBeans.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"
#include "vm/common/LoginCheckUtils.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// The stored sign-in on a real preferences file, and the gate that reads it.
class TstLoginGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void signedInByToken_data();
    void signedInByToken();
    void savedKeys_data();
    void savedKeys();
    void supportAddressFromConfiguration();

private:
    std::unique_ptr<TempAppDirs> m_dirs;
};

void TstLoginGate::init()
{
    // The directories come before the store is loaded again; otherwise the singleton would still
    // hold the values of the test before.
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::instance().unloadForTesting();
    UserData::getInstance();
}

void TstLoginGate::cleanup()
{
    UserData::instance().unloadForTesting();
    m_dirs.reset();
}

void TstLoginGate::signedInByToken_data()
{
    QTest::addColumn<QVariant>("token");
    QTest::addColumn<bool>("signedIn");
    // An invalid QVariant leaves the key unwritten, while the next row stores an empty string.
    // Both count as signed out.
    QTest::addRow("missing") << QVariant() << false;
    QTest::addRow("empty") << QVariant(u""_s) << false;
    QTest::addRow("blanks count") << QVariant(u"   "_s) << true;
    QTest::addRow("token") << QVariant(u"abc.def"_s) << true;
}

void TstLoginGate::signedInByToken()
{
    QFETCH(QVariant, token);
    QFETCH(bool, signedIn);
    if (token.isValid())
        UserData::instance().setStringValue(PrefKeys::token, token.toString());
    QCOMPARE(LoginCheckUtils::instance().isUserLoggedIn(), signedIn);
    // Signed in, the feedback gate lets the caller through without a dialog.
    if (signedIn)
        QVERIFY(LoginCheckUtils::instance().checkLoginForFeedback());
}

void TstLoginGate::savedKeys_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QVariantMap>("stored");
    // The profile values expected for a podcastUser without fields: empty texts, and "0" for
    // gender and ageRange. The rows that use it insert their own token.
    const QVariantMap emptyProfile{{u"avatar"_s, u""_s}, {u"displayId"_s, u""_s}, {u"nickName"_s, u""_s},
                                   {u"identityUserId"_s, u""_s}, {u"id"_s, u""_s}, {u"gender"_s, u"0"_s},
                                   {u"email"_s, u""_s}, {u"ageRange"_s, u"0"_s}};
    // The answer's name "listener" is stored as displayId and its displayId "HY-0042" as nickName.
    // Numbers become text: gender 2 is stored as "2".
    QTest::addRow("full answer, crosswise names")
        << QByteArray(R"({"accessToken":"tok-1","podcastUser":{"name":"listener","displayId":"HY-0042",)"
                      R"("email":"a@b.cn","identityUserId":"iu-9","id":"u-7","avatarFullUrl":"http://h/a.png",)"
                      R"("gender":2,"ageRange":3}})")
        << QVariantMap{{u"token"_s, u"tok-1"_s}, {u"avatar"_s, u"http://h/a.png"_s}, {u"displayId"_s, u"listener"_s},
                       {u"nickName"_s, u"HY-0042"_s}, {u"identityUserId"_s, u"iu-9"_s}, {u"id"_s, u"u-7"_s},
                       {u"gender"_s, u"2"_s}, {u"email"_s, u"a@b.cn"_s}, {u"ageRange"_s, u"3"_s}};
    // Without a podcastUser no profile key is written, not even an empty one.
    QTest::addRow("no user record: the token alone")
        << QByteArray(R"({"accessToken":"tok-2"})") << QVariantMap{{u"token"_s, u"tok-2"_s}};
    QVariantMap blank = emptyProfile;
    blank.insert(u"token"_s, u"tok-3"_s);
    QTest::addRow("user record without fields") << QByteArray(R"({"accessToken":"tok-3","podcastUser":{}})") << blank;
    QVariantMap noToken = emptyProfile;
    noToken.insert(u"token"_s, u""_s);
    noToken.insert(u"id"_s, u"u-8"_s);
    QTest::addRow("profile without a token") << QByteArray(R"({"podcastUser":{"id":"u-8"}})") << noToken;
}

void TstLoginGate::savedKeys()
{
    QFETCH(QByteArray, answer);
    QFETCH(QVariantMap, stored);
    // An earlier sign-in's values are replaced, never merged.
    UserData::instance().setStringValue(PrefKeys::token, u"old"_s);
    // The store is unloaded before its file is deleted and loaded again after, so the keys found
    // below come from the save alone.
    UserData::instance().unloadForTesting();
    QFile::remove(UserData::storeFilePath());
    UserData::getInstance();

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(answer, &error);
    // A typo in a row's raw JSON stops here instead of passing for a fault in the save.
    QCOMPARE(error.error, QJsonParseError::NoError);
    AppUtils::instance().saveUserDataToLocal(UserBean::fromJson(json.object()));

    // Read back from the file itself.
    const QSettings file(UserData::storeFilePath(), QSettings::IniFormat);
    // Whole key lists are compared, so a key too many fails as well as a missing one.
    QStringList keys = file.allKeys();
    keys.sort();
    QStringList expected = stored.keys();
    expected.sort();
    QCOMPARE(keys, expected);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(file.value(it.key()).toString(), it.value().toString());
    // The gate looks at the token alone: "profile without a token" stores the id "u-8" and is
    // still signed out.
    QCOMPARE(LoginCheckUtils::instance().isUserLoggedIn(), !stored.value(u"token"_s).toString().isEmpty());
    // The token-only row has no gender key, so the number read back falls to 0.
    QCOMPARE(UserData::instance().getIntValue(PrefKeys::gender), stored.value(u"gender"_s, u"0"_s).toInt());
    // The store holds a token: only its owner may read it.
    QCOMPARE(QFile::permissions(UserData::storeFilePath()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TstLoginGate::supportAddressFromConfiguration()
{
    QCOMPARE(LoginCheckUtils::instance().supportEmail(), LoginCheckUtils::kSupportEmail);
    QVERIFY(!QFile::exists(AppConfig::filePath())); // asking creates nothing
    {
        // The inner scope ends the QSettings object, whose destructor writes the value to disk
        // before the address is asked again.
        QSettings config(LoginCheckUtils::configFilePath(), QSettings::IniFormat);
        config.setValue(LoginCheckUtils::kSupportEmailKey, u"help@example.org"_s);
    }
    QCOMPARE(LoginCheckUtils::instance().supportEmail(), u"help@example.org"_s);
    // The listener's preferences do not hold it: logout cannot clear it.
    UserData::instance().removerPreferencesAllKey();
    QCOMPARE(LoginCheckUtils::instance().supportEmail(), u"help@example.org"_s);
}

QTEST_MAIN(TstLoginGate)
#include "tst_login_gate.moc"
