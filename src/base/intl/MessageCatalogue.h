#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// One language's catalogue: key → text. Its map is built the first time the
// catalogue is registered, so a language that is never loaded costs nothing.
class MessageLookup
{
public:
    explicit MessageLookup(QString localeName) : m_localeName(std::move(localeName)) {}

    QString localeName() const { return m_localeName; }
    bool isBuilt() const { return m_built; }
    void ensureBuilt();
    // The text of key, or nothing when the catalogue lacks it.
    std::optional<QString> text(QStringView key) const;
    qsizetype size() const { return m_messages.size(); }
    void resetForTesting();

private:
    QString m_localeName;
    bool m_built = false;
    QHash<QStringView, QStringView> m_messages;
};

// The locale rules and the app-wide registry of catalogues. Everything runs
// on the UI thread; loads complete at once, so no lookup sees a half
// registration.
namespace Intl {

// "C" → "en_ISO"; "en-us" → "en_US"; "zh-Hans" → "zh_Hans"; up to 4 chars unchanged.
QString canonicalizedLocale(const QString &name);
// The language part: "zh_Hans_CN" → "zh", "EN" → "en".
QString shortLocale(const QString &name);
// The first known of: the name, its canonical form, its language part.
std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &isKnown);

// The catalogue for exactly "en" or "zh".
MessageLookup *findExact(const QString &localeName);
bool messagesExistFor(const QString &localeName);
MessageLookup *findGeneratedMessagesFor(const QString &localeName);

// Registers the catalogue that serves localeName; false when none does.
bool initializeMessages(const QString &localeName);

std::optional<QString> currentLocaleName();
// Returns true when the name changed.
bool setCurrentLocaleName(const QString &name);

// The text of key in the current locale, else defaultText.
QString lookup(QStringView key, QStringView defaultText);

// Inspection for tests.
bool registryIsPlaceholder();
QStringList registeredLocaleNames();
// Back to the state at start: placeholder registry, no current locale name,
// catalogues unbuilt.
void resetForTesting();

} // namespace Intl
