/*
 * Stores preferences as text in an owner-only INI file behind one shared object. load() creates
 * the QSettings object; until then reads give their missing value and writes are dropped. Every
 * setter writes text and calls persist() at once, which syncs the file and checks its mode again.
 * Getters go through storedText(), so numbers and booleans are parsed at each read. The two clear
 * methods build on these and depend on the order of their steps.
 */
#include "db/UserData.h"

#include "base/AppPaths.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"

#include <QFile>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The file holds the bearer token and the device id. QSettings rewrites it
// through a save-file that keeps the mode of the file it replaces, so the mode
// is set once here and checked again after each write (a file deleted under
// the running app would come back with the umask's mode).
void keepOwnerOnly(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        // Passing the mode to open() creates the file with it, leaving no moment with a wider one.
        // A failure is only logged.
        if (!file.open(QIODevice::WriteOnly, kOwnerOnly))
            LogUtils::error(u"cannot create the preferences file: "_s + file.errorString());
        return;
    }
    // A file with mode 0644 has group and other read bits and is reset to 0600; one at 0600 is not
    // touched.
    if (file.permissions() & kOthers)
        file.setPermissions(kOwnerOnly);
}

// INI keeps text only. A value the app wrote is a QString; a hand-edited value
// with an unquoted comma parses as a list, which is not a text.
std::optional<QString> storedText(const QSettings *settings, QAnyStringView key)
{
    if (!settings)
        return std::nullopt;
    const QVariant value = settings->value(key);
    // A missing key gives an invalid QVariant, so this check covers it as well.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Only the two words count, in any case: "TRUE" is true, while "1" or "yes" is no value.
std::optional<bool> boolFromText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    if (text->compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (text->compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

// Construction loads nothing; load() does that.
UserData::UserData() = default;
UserData::~UserData() = default;

UserData &UserData::instance()
{
    static UserData data;
    return data;
}

// Unlike instance(), this loads the store on first use.
UserData &UserData::getInstance()
{
    UserData &data = instance();
    if (!data.isLoaded())
        data.load();
    return data;
}

QString UserData::storeFilePath()
{
    return AppPaths::configDir() + u"/preferences.ini"_s;
}

void UserData::load()
{
    const QString path = storeFilePath();
    // Must come before QSettings, so the file already exists with its narrow mode when settings
    // are first written.
    keepOwnerOnly(path);
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (m_settings->status() != QSettings::NoError)
        LogUtils::error(u"the preferences file could not be read; starting from an empty store"_s);
}

void UserData::unloadForTesting()
{
    m_settings.reset();
}

// Callers check m_settings first, as it is used here without a test. The result tells whether the
// store reports no error after the sync.
bool UserData::persist()
{
    m_settings->sync();
    keepOwnerOnly(m_settings->fileName());
    if (m_settings->status() == QSettings::NoError)
        return true;
    LogUtils::error(u"the preferences file could not be written"_s);
    return false;
}

QString UserData::getStringValue(QAnyStringView key) const
{
    return storedText(m_settings.get(), key).value_or(QString());
}

void UserData::setStringValue(QAnyStringView key, const QString &value)
{
    if (!m_settings)
        return;
    m_settings->setValue(key, value);
    persist();
}

// Missing, non-numeric and overflowing texts all give 0: "12" gives 12, "abc" and "99999999999"
// give 0. A stored 0 looks the same as none.
int UserData::getIntValue(QAnyStringView key) const
{
    const std::optional<QString> text = storedText(m_settings.get(), key);
    if (!text)
        return 0;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? value : 0;
}

void UserData::setIntValue(QAnyStringView key, int value)
{
    if (!m_settings)
        return;
    // Stored as text because storedText() accepts only a QString; a raw int would read back as
    // missing in this session.
    m_settings->setValue(key, QString::number(value));
    persist();
}

std::optional<bool> UserData::getBoolValue(QAnyStringView key) const
{
    return boolFromText(storedText(m_settings.get(), key));
}

// Three results: nullopt when not loaded, true when written, false when the write failed.
std::optional<bool> UserData::setBoolValue(QAnyStringView key, bool value)
{
    if (!m_settings)
        return std::nullopt;
    m_settings->setValue(key, boolText(value));
    return persist();
}

void UserData::removerPreferencesAllKey()
{
    if (!m_settings)
        return;
    // The list is a copy, so removing keys does not disturb the loop. Every removal is synced on
    // its own.
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys) {
        m_settings->remove(key);
        persist();
    }
}

QString UserData::apiBaseUrl() const
{
    return getStringValue(PrefKeys::apiBaseUrl);
}

// Empties the store but carries over the device id and the agreement. With myDefId "d1",
// agreeProtocol "false" and a token, it ends with "d1", "false" and an empty token.
void UserData::clearForLogout(const std::function<void()> &dropAuthorization)
{
    // Read before the clear: it removes both.
    const QString deviceId = getStringValue(PrefKeys::myDefId);
    // A missing or unreadable flag counts as agreed.
    const bool agreed = getBoolValue(PrefKeys::agreeProtocol).value_or(true);
    removerPreferencesAllKey();
    if (!deviceId.isEmpty())
        setStringValue(PrefKeys::myDefId, deviceId);
    // Runs after the clear, when the old token is gone from the store and the device id is back.
    // An empty function is skipped.
    if (dropAuthorization)
        dropAuthorization();
    setStringValue(PrefKeys::token, QString());
    setBoolValue(PrefKeys::agreeProtocol, agreed);
}

// Unlike clearForLogout(), this does not keep the device id, and it sets the agreement to true
// whatever it was.
void UserData::clearForPasswordChange(const std::function<void()> &dropAuthorization)
{
    removerPreferencesAllKey();
    if (dropAuthorization)
        dropAuthorization();
    setBoolValue(PrefKeys::agreeProtocol, true);
}

// Opens the file through its own QSettings and does not use m_settings, so it works before load().
// Any text other than true or false gives missingValue.
bool UserData::readStoreFlag(QAnyStringView key, bool missingValue)
{
    const QSettings settings(storeFilePath(), QSettings::IniFormat);
    return boolFromText(storedText(&settings, key)).value_or(missingValue);
}
