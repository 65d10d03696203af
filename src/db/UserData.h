#pragma once

#include <QAnyStringView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

// Typed access to the preferences store, an INI file in the app's config
// folder. INI keeps text only, so every value is written as text and the typed
// getters convert it back; a stored value that does not convert reads as the
// key's missing value.
//
// instance() is always usable, but until getInstance() has loaded the store it
// behaves as an empty store: reads give the missing value (empty text, 0,
// absent) and writes are dropped.
class UserData
{
public:
    static UserData &instance();
    // Loads the store once (creating the file owner-only) and returns it.
    static UserData &getInstance();

    bool isLoaded() const { return m_settings != nullptr; }

    QString getStringValue(QAnyStringView key) const;
    // Returns once the value is on disk.
    void setStringValue(QAnyStringView key, const QString &value);
    int getIntValue(QAnyStringView key) const;
    void setIntValue(QAnyStringView key, int value);
    std::optional<bool> getBoolValue(QAnyStringView key) const;
    // The store's success flag; absent when no store is loaded.
    std::optional<bool> setBoolValue(QAnyStringView key, bool value);
    // Removes every key of the store, one at a time.
    void removerPreferencesAllKey();

    // The REST base URL override, empty when none is stored.
    QString apiBaseUrl() const;

    // The two ways a sign-in ends. Both clear the whole store and keep only
    // what they name; the order matters because the clear removes everything.
    // dropAuthorization switches the REST client's "Authorization" header off.
    //
    // Logout keeps the device id (when there was one) and the agreement flag
    // (true when it was missing), and stores an empty token.
    void clearForLogout(const std::function<void()> &dropAuthorization);
    // After a password change only "agreeProtocol" = true remains.
    void clearForPasswordChange(const std::function<void()> &dropAuthorization);

    // Path of the store's file.
    static QString storeFilePath();
    // Reads a boolean straight from the store's file, for readers that do not
    // go through UserData (the tunnel flags); missingValue when the key is
    // missing or not a boolean.
    static bool readStoreFlag(QAnyStringView key, bool missingValue);

    // Drops the loaded store so that the next getInstance() loads the file of
    // the current config folder again. Tests use it between temp homes.
    void unloadForTesting();

private:
    UserData();
    ~UserData();
    UserData(const UserData &) = delete;
    UserData &operator=(const UserData &) = delete;

    void load();
    bool persist();

    std::unique_ptr<QSettings> m_settings;
};
