/*
 * Tests the preference store from both sides: values go in through the UserData singleton and are
 * read back from its INI file with a separate QSettings, or the file is written by hand and read
 * through the singleton. Unloading and loading again stands for a restart of the app. instance()
 * hands out the object as it is, while getInstance() also loads the store, so the order of these
 * calls decides what a test sees. The singleton outlives each test, which is why it is unloaded
 * before and after every one and each gets its own temporary home. Clearing at logout and at a
 * password change, the file's mode and the log are checked the same way.
 */
#include "base/AppPaths.h"
#include "db/LocalePreferences.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"

#include <QFile>
#include <QSettings>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
// Tells a data-driven test which getter and setter a row is meant for.
enum class Kind { Text, Integer, Boolean };

// Gives the permission bits as octal text. A failed stat gives an empty string, which matches no
// expected mode.
QString modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // The mask drops the file type bits: a regular file with st_mode 0100600 gives 0600, so "600".
    return QString::number(info.st_mode & 0777, 8);
}

// A second reader of the same file, as another process would see it.
QVariant rawValue(const QString &key)
{
    // Callers compare the result as text, because an INI file does not keep whether a value was a
    // number, a boolean or a string.
    const QSettings settings(UserData::storeFilePath(), QSettings::IniFormat);
    return settings.value(key);
}

QStringList rawKeys()
{
    // QSettings lists the keys of the [General] section without a group prefix, so they compare
    // directly with the PrefKeys names.
    const QSettings settings(UserData::storeFilePath(), QSettings::IniFormat);
    return settings.allKeys();
}

// Replaces the whole file. Its callers use it before getInstance(), so that the first load parses
// exactly this text; the QFile closes, and so flushes, on return.
void writeRaw(const QString &body)
{
    QFile file(UserData::storeFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body.toUtf8());
}
} // namespace

// Lets Kind be a test data column. The macro specialises a Qt template and has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TstUserData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void foldersArePrivateAndUnderTheTempHome();
    void everyKeyRoundTrips_data();
    void everyKeyRoundTrips();
    void textsSurviveTheIniFormat_data();
    void textsSurviveTheIniFormat();
    void missingValuesOnAnEmptyStore();
    void wrongKindReadsAsMissing_data();
    void wrongKindReadsAsMissing();
    void beforeLoadReadsMissingAndDropsWrites();
    void clearAllLeavesNoKey();
    void logoutKeepsDeviceIdAndAgreement_data();
    void logoutKeepsDeviceIdAndAgreement();
    void passwordChangeKeepsOnlyAgreement();
    void fileIsOwnerOnly();
    void valuesAreNeverLogged();
    void localePreferencesComeFromTheStore();

private:
    std::unique_ptr<TempAppDirs> m_dirs;
};

// The temporary home has to be in place before anything loads the store. Unloading then drops what
// the singleton may still hold, so the test's first getInstance() reads from this home.
void TstUserData::init()
{
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::instance().unloadForTesting();
}

// The reverse of init(): the store lets go of its file before the temporary home is given up.
void TstUserData::cleanup()
{
    UserData::instance().unloadForTesting();
    m_dirs.reset();
}

void TstUserData::foldersArePrivateAndUnderTheTempHome()
{
    const QString root = m_dirs->root();
    const QStringList dirs{AppPaths::configDir(), AppPaths::dataDir(), AppPaths::documentsDir(),
                           AppPaths::cacheDir(), AppPaths::temporaryDir()};
    for (const QString &dir : dirs) {
        // A folder outside the root would mean that the tests touch the real user's files.
        QVERIFY2(dir.startsWith(root), qPrintable(dir));
        QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));
    }
    QCOMPARE(AppPaths::documentsDir(), AppPaths::dataDir() + u"/documents"_s);
    QCOMPARE(AppPaths::temporaryDir(), AppPaths::cacheDir() + u"/tmp"_s);
    // The added slash keeps a sibling whose name merely starts like the config folder from
    // passing.
    QVERIFY(UserData::storeFilePath().startsWith(AppPaths::configDir() + u'/'));
}

void TstUserData::everyKeyRoundTrips_data()
{
    // Each row fills the one column among text, number and flag that its kind uses; the other two
    // hold placeholders.
    QTest::addColumn<QString>("key");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("flag");

    const auto text = [](QStringView key, const QString &value) {
        // addRow() takes a printf-style format, so the key goes in as an argument and also names
        // the row.
        QTest::addRow("%s", qPrintable(key.toString())) << key.toString() << Kind::Text << value << 0 << false;
    };
    text(PrefKeys::token, u"eyJhbGciOi.token"_s);
    text(PrefKeys::id, u"3a0f-user"_s);
    text(PrefKeys::displayId, u"listener01"_s);
    text(PrefKeys::nickName, u"听众一号"_s);
    text(PrefKeys::avatar, u"http://127.0.0.1:8765/files/a.png"_s);
    text(PrefKeys::email, u"a@example.org"_s);
    text(PrefKeys::identityUserId, u"identity-7"_s);
    text(PrefKeys::myDefId, u"device-42"_s);
    text(PrefKeys::userAgreementUrl, u"https://example.org/agreement"_s);
    text(PrefKeys::privacyPolicyUrl, u"https://example.org/privacy"_s);
    text(PrefKeys::aboutUsUrl, u"https://example.org/about"_s);
    text(PrefKeys::faqUrl, u"https://example.org/faq"_s);
    text(PrefKeys::qrCodeUrl, u"https://example.org/qr.png"_s);
    text(PrefKeys::shareAppUrl, u"https://example.org/app"_s);
    text(PrefKeys::webAppUrl, u"https://example.org"_s);
    text(PrefKeys::apiBaseUrl, u"http://127.0.0.1:9000"_s);
    text(PrefKeys::ignoredUpdateVersion, u"2.1.0"_s);
    text(PrefKeys::intlKey, u"en"_s);
    text(PrefKeys::intlCountry, u"US"_s);
    text(PrefKeys::intlCode, u"Hans"_s);
    const auto number = [](QStringView key, int value) {
        QTest::addRow("%s", qPrintable(key.toString())) << key.toString() << Kind::Integer << QString() << value << false;
    };
    number(PrefKeys::gender, 2);
    // A negative number, so that the sign has to survive the file too.
    number(PrefKeys::ageRange, -3);
    const auto boolean = [](QStringView key, bool value) {
        QTest::addRow("%s", qPrintable(key.toString())) << key.toString() << Kind::Boolean << QString() << 0 << value;
    };
    boolean(PrefKeys::agreeProtocol, true);
    // The tunnel flags are stored as false because the test reads them with a fallback of true:
    // getting false proves that the value came from the store.
    boolean(PrefKeys::quarnEnabled, false);
    boolean(PrefKeys::quarnAutoStart, false);
}

void TstUserData::everyKeyRoundTrips()
{
    QFETCH(QString, key);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(bool, flag);

    UserData &prefs = UserData::getInstance();
    switch (kind) {
    case Kind::Text:
        prefs.setStringValue(key, text);
        // Read before unloading, so the setter itself must have made the value visible to a second
        // reader.
        QCOMPARE(rawValue(key).toString(), text);
        break;
    case Kind::Integer:
        prefs.setIntValue(key, number);
        QCOMPARE(rawValue(key).toString(), QString::number(number));
        break;
    case Kind::Boolean:
        // The returned true says that the write was done, not what was written: it is also
        // expected when flag is false. Before a load the setter returns nullopt instead.
        QCOMPARE(prefs.setBoolValue(key, flag), std::optional<bool>(true));
        QCOMPARE(rawValue(key).toString(), flag ? u"true"_s : u"false"_s);
        break;
    }

    // Loaded again from disk, as the next start would.
    prefs.unloadForTesting();
    UserData &again = UserData::getInstance();
    switch (kind) {
    case Kind::Text:
        QCOMPARE(again.getStringValue(key), text);
        break;
    case Kind::Integer:
        QCOMPARE(again.getIntValue(key), number);
        break;
    case Kind::Boolean:
        QCOMPARE(again.getBoolValue(key), std::optional<bool>(flag));
        // readStoreFlag() is checked for the tunnel flags only. Its second argument is the
        // fallback, which must lose against the stored false.
        if (key.startsWith(u"quarn"_s))
            QCOMPARE(UserData::readStoreFlag(key, true), flag);
        break;
    }
    // Neither loading nor setting may leave a key besides the one under test.
    QCOMPARE(rawKeys(), QStringList{key});
}

void TstUserData::textsSurviveTheIniFormat_data()
{
    QTest::addColumn<QString>("value");
    // QSettings reads an unquoted comma in an INI value as a list separator, so this text must
    // come back as one string and not as three.
    QTest::addRow("comma") << u"a,b,c"_s;
    // QSettings marks its own encoded values with a leading @, so a text that starts with one has
    // to be escaped.
    QTest::addRow("at sign") << u"@Variant(x)"_s;
    QTest::addRow("quotes and semicolon") << u"say \"hi\"; ok"_s;
    // Blanks around an unquoted INI value are trimmed on reading.
    QTest::addRow("spaces") << u"  padded  "_s;
    QTest::addRow("chinese") << u"今日更新 | Updated today "_s;
    QTest::addRow("empty") << QString();
    // Must not pass through a number, which would turn it into 7.
    QTest::addRow("looks like a number") << u"007"_s;
    QTest::addRow("looks like a bool") << u"true"_s;
    // The format holds one entry on a line, so the break has to be written as an escape.
    QTest::addRow("newline") << u"two\nlines"_s;
}

void TstUserData::textsSurviveTheIniFormat()
{
    QFETCH(QString, value);
    UserData::getInstance().setStringValue(PrefKeys::ignoredUpdateVersion, value);
    QCOMPARE(rawValue(PrefKeys::ignoredUpdateVersion.toString()).toString(), value);
    UserData::instance().unloadForTesting();
    QCOMPARE(UserData::getInstance().getStringValue(PrefKeys::ignoredUpdateVersion), value);
}

void TstUserData::missingValuesOnAnEmptyStore()
{
    const UserData &prefs = UserData::getInstance();
    // Loading creates the file even when there is nothing to store.
    QVERIFY(QFile::exists(UserData::storeFilePath()));
    QCOMPARE(prefs.getStringValue(PrefKeys::token), QString());
    QCOMPARE(prefs.getStringValue(PrefKeys::apiBaseUrl), QString());
    // The accessor gives an empty string as well, not some built-in address.
    QCOMPARE(prefs.apiBaseUrl(), QString());
    // A missing integer reads as 0, just like a stored 0. Booleans return an optional, so there a
    // missing value stays distinct from false.
    QCOMPARE(prefs.getIntValue(PrefKeys::gender), 0);
    QCOMPARE(prefs.getIntValue(PrefKeys::ageRange), 0);
    QCOMPARE(prefs.getBoolValue(PrefKeys::agreeProtocol), std::nullopt);
    QCOMPARE(UserData::readStoreFlag(PrefKeys::quarnEnabled, true), true);
    QCOMPARE(UserData::readStoreFlag(PrefKeys::quarnAutoStart, true), true);
    // The reads above must not write their defaults back.
    QVERIFY(rawKeys().isEmpty());
}

void TstUserData::wrongKindReadsAsMissing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Kind>("kind");
    QTest::addRow("text in an integer") << u"gender=male"_s << u"gender"_s << Kind::Integer;
    // Not cut down to 2.
    QTest::addRow("fraction in an integer") << u"ageRange=2.5"_s << u"ageRange"_s << Kind::Integer;
    // Larger than 2147483647, the top of a 32-bit int; it has to read as missing and not wrap
    // round to some other number.
    QTest::addRow("overflowing integer") << u"gender=99999999999"_s << u"gender"_s << Kind::Integer;
    QTest::addRow("word in a boolean") << u"agreeProtocol=yes"_s << u"agreeProtocol"_s << Kind::Boolean;
    // Neither 1 nor yes counts as true here, though both are common in hand-edited files.
    QTest::addRow("number in a boolean") << u"agreeProtocol=1"_s << u"agreeProtocol"_s << Kind::Boolean;
    QTest::addRow("tunnel flag not a boolean") << u"quarn_enabled=maybe"_s << u"quarn_enabled"_s << Kind::Boolean;
    // The unquoted comma makes QSettings return a list. The text must then read as empty, not as
    // the first entry, "en".
    QTest::addRow("list in a text") << u"intlKey=en, zh"_s << u"intlKey"_s << Kind::Text;
}

void TstUserData::wrongKindReadsAsMissing()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    QFETCH(Kind, kind);
    writeRaw(u"[General]\n"_s + line + u'\n');
    const UserData &prefs = UserData::getInstance();
    switch (kind) {
    case Kind::Text:
        QCOMPARE(prefs.getStringValue(key), QString());
        break;
    case Kind::Integer:
        QCOMPARE(prefs.getIntValue(key), 0);
        break;
    case Kind::Boolean:
        QCOMPARE(prefs.getBoolValue(key), std::nullopt);
        // A malformed flag gives the caller's fallback, the same as a missing one.
        QCOMPARE(UserData::readStoreFlag(key, true), true);
        break;
    }
}

void TstUserData::beforeLoadReadsMissingAndDropsWrites()
{
    writeRaw(u"[General]\ntoken=stored\ngender=1\nagreeProtocol=true\n"_s);
    // instance() does not load, so the file's values must stay out of sight until getInstance()
    // below.
    UserData &prefs = UserData::instance();
    QVERIFY(!prefs.isLoaded());
    QCOMPARE(prefs.getStringValue(PrefKeys::token), QString());
    QCOMPARE(prefs.getIntValue(PrefKeys::gender), 0);
    QCOMPARE(prefs.getBoolValue(PrefKeys::agreeProtocol), std::nullopt);

    // The three values written here differ from those in the file, so a write that got through
    // would show after the load.
    prefs.setStringValue(PrefKeys::token, u"dropped"_s);
    prefs.setIntValue(PrefKeys::gender, 2);
    // nullopt tells the caller that nothing was stored.
    QCOMPARE(prefs.setBoolValue(PrefKeys::agreeProtocol, false), std::nullopt);
    // Clearing has to be dropped as well, or the file would be empty when it is loaded.
    prefs.removerPreferencesAllKey();

    // Called for its effect: it loads the same object that prefs refers to.
    UserData::getInstance();
    QCOMPARE(prefs.getStringValue(PrefKeys::token), u"stored"_s);
    QCOMPARE(prefs.getIntValue(PrefKeys::gender), 1);
    QCOMPARE(prefs.getBoolValue(PrefKeys::agreeProtocol), std::optional<bool>(true));
}

void TstUserData::clearAllLeavesNoKey()
{
    UserData &prefs = UserData::getInstance();
    prefs.setStringValue(PrefKeys::token, u"t"_s);
    prefs.setStringValue(PrefKeys::apiBaseUrl, u"http://127.0.0.1:9"_s);
    prefs.setStringValue(PrefKeys::webAppUrl, u"https://w"_s);
    prefs.setStringValue(PrefKeys::intlKey, u"en"_s);
    prefs.setIntValue(PrefKeys::gender, 1);
    prefs.setBoolValue(PrefKeys::agreeProtocol, true);
    prefs.setBoolValue(PrefKeys::quarnEnabled, false);
    // Confirms that all seven values reached the file, so that finding it empty afterwards means
    // something.
    QCOMPARE(rawKeys().size(), 7);

    prefs.removerPreferencesAllKey();
    QVERIFY(rawKeys().isEmpty());
    QCOMPARE(prefs.getStringValue(PrefKeys::token), QString());
    // The stored false is gone, so the fallback decides again.
    QCOMPARE(UserData::readStoreFlag(PrefKeys::quarnEnabled, true), true);
}

void TstUserData::logoutKeepsDeviceIdAndAgreement_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<std::optional<bool>>("agreed");
    QTest::addColumn<QStringList>("keysAfter");
    QTest::addColumn<bool>("agreedAfter");
    // In alphabetical order, as the test sorts the keys before comparing. The token key is
    // expected after a logout, though with an empty value.
    const QStringList all{u"agreeProtocol"_s, u"myDefId"_s, u"token"_s};
    const QStringList noDevice{u"agreeProtocol"_s, u"token"_s};
    QTest::addRow("device id, agreed") << u"dev-1"_s << std::optional<bool>(true) << all << true;
    // An agreement that was never stored comes out of the logout as true, while the stored false
    // in the next row stays false.
    QTest::addRow("device id, agreement missing") << u"dev-1"_s << std::optional<bool>() << all << true;
    QTest::addRow("no device id, declined") << QString() << std::optional<bool>(false) << noDevice << false;
}

void TstUserData::logoutKeepsDeviceIdAndAgreement()
{
    QFETCH(QString, deviceId);
    QFETCH(std::optional<bool>, agreed);
    QFETCH(QStringList, keysAfter);
    QFETCH(bool, agreedAfter);

    UserData &prefs = UserData::getInstance();
    prefs.setStringValue(PrefKeys::token, u"secret-token"_s);
    prefs.setStringValue(PrefKeys::id, u"user-1"_s);
    prefs.setStringValue(PrefKeys::apiBaseUrl, u"http://127.0.0.1:9"_s);
    prefs.setIntValue(PrefKeys::gender, 2);
    // An absent id is left unset and not stored as empty, so the test sees whether the logout adds
    // a key of its own.
    if (!deviceId.isEmpty())
        prefs.setStringValue(PrefKeys::myDefId, deviceId);
    if (agreed)
        prefs.setBoolValue(PrefKeys::agreeProtocol, *agreed);

    // The header switch sees the store already cleared, with the device id back.
    QStringList keysAtSwitch;
    int switches = 0;
    prefs.clearForLogout([&] {
        ++switches;
        keysAtSwitch = rawKeys();
    });
    QCOMPARE(switches, 1);
    // Neither the token nor the agreement key is there yet: both are written after the callback
    // has run.
    QCOMPARE(keysAtSwitch, deviceId.isEmpty() ? QStringList() : QStringList{u"myDefId"_s});

    QStringList keys = rawKeys();
    keys.sort();
    QCOMPARE(keys, keysAfter);
    // The key remains, but the old token must be gone from the file.
    QCOMPARE(rawValue(u"token"_s).toString(), QString());
    QCOMPARE(prefs.getStringValue(PrefKeys::myDefId), deviceId);
    QCOMPARE(prefs.getBoolValue(PrefKeys::agreeProtocol), std::optional<bool>(agreedAfter));
    // A changed server address does not outlive the logout.
    QCOMPARE(prefs.apiBaseUrl(), QString());
}

void TstUserData::passwordChangeKeepsOnlyAgreement()
{
    UserData &prefs = UserData::getInstance();
    prefs.setStringValue(PrefKeys::token, u"secret-token"_s);
    prefs.setStringValue(PrefKeys::myDefId, u"dev-1"_s);
    // Stored as false but expected as true below: a password change sets the agreement, where a
    // logout keeps a stored false.
    prefs.setBoolValue(PrefKeys::agreeProtocol, false);
    int switches = 0;
    prefs.clearForPasswordChange([&] { ++switches; });
    QCOMPARE(switches, 1);
    // No empty token key is left here, and the device id goes too, both unlike a logout.
    QCOMPARE(rawKeys(), QStringList{u"agreeProtocol"_s});
    QCOMPARE(prefs.getBoolValue(PrefKeys::agreeProtocol), std::optional<bool>(true));
    QCOMPARE(prefs.getStringValue(PrefKeys::myDefId), QString());
}

void TstUserData::fileIsOwnerOnly()
{
    UserData &prefs = UserData::getInstance();
    const QString path = UserData::storeFilePath();
    QCOMPARE(modeOf(path), u"600"_s);
    // Saving may replace the file with a new one, which could come with wider permissions.
    // Repeated writes of each kind, and then a clear, have to keep the mode.
    for (int i = 0; i < 5; ++i) {
        prefs.setStringValue(PrefKeys::token, u"token-"_s + QString::number(i));
        prefs.setIntValue(PrefKeys::gender, i);
        prefs.setBoolValue(PrefKeys::agreeProtocol, i % 2 == 0);
    }
    prefs.removerPreferencesAllKey();
    prefs.setStringValue(PrefKeys::myDefId, u"dev"_s);
    QCOMPARE(modeOf(path), u"600"_s);

    // A file that someone widened is narrowed again when the store loads.
    prefs.unloadForTesting();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Makes sure that the file really was widened, or the check after the load would prove
    // nothing.
    QCOMPARE(modeOf(path), u"644"_s);
    UserData::getInstance();
    QCOMPARE(modeOf(path), u"600"_s);
}

void TstUserData::valuesAreNeverLogged()
{
    // Created before the store loads, so messages from loading are captured too.
    LogCapture log;
    UserData &prefs = UserData::getInstance();
    prefs.setStringValue(PrefKeys::token, u"tok-SECRET"_s);
    prefs.setStringValue(PrefKeys::myDefId, u"dev-SECRET"_s);
    // An empty callback is accepted when there is nothing to switch.
    prefs.clearForLogout({});
    // Both values contain this marker, so one search covers the token and the device id.
    QVERIFY(!log.containsPart(u"SECRET"_s));
}

void TstUserData::localePreferencesComeFromTheStore()
{
    writeRaw(u"[General]\nintlKey=en\nintlCountry=GB\nintlCode=Latn\n"_s);
    // The file already holds the values, but they are read through the store, which gives nothing
    // until it is loaded.
    QCOMPARE(readLocalePreferences().intlKey, QString()); // not loaded yet
    UserData::getInstance();
    const LocalePreferences locale = readLocalePreferences();
    QCOMPARE(locale.intlKey, u"en"_s);
    QCOMPARE(locale.intlCountry, u"GB"_s);
    QCOMPARE(locale.intlCode, u"Latn"_s);
}

QTEST_GUILESS_MAIN(TstUserData)
#include "tst_user_data.moc"
