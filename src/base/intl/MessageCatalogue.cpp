/*
 * Finds the text for a key in the current locale and falls back to the caller's default text.
 * initializeMessages() builds a catalogue and registers it, setCurrentLocaleName() separately
 * selects the locale, and lookup() needs both before it can return a catalogue's text. The
 * registry, the current name and the two catalogues are process-wide and have no locks, so calls
 * must not overlap between threads.
 */
#include "base/intl/MessageCatalogue.h"

#include "base/intl/MessageTable.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void MessageLookup::ensureBuilt()
{
    if (m_built)
        return;
    const bool english = m_localeName == u"en"_s;
    for (const MessageRow &row : messageTable()) {
        if (english)
            m_messages.insert(row.key, row.en);
        else if (row.inZh)
            m_messages.insert(row.key, row.zh);
    }
    m_built = true;
}

std::optional<QString> MessageLookup::text(QStringView key) const
{
    const auto it = m_messages.constFind(key);
    if (it == m_messages.cend())
        return std::nullopt;
    return it->toString();
}

void MessageLookup::resetForTesting()
{
    m_messages.clear();
    m_built = false;
}

namespace Intl {
namespace {

MessageLookup &englishMessages()
{
    static MessageLookup messages(u"en"_s);
    return messages;
}

MessageLookup &chineseMessages()
{
    static MessageLookup messages(u"zh"_s);
    return messages;
}

// The languages whose catalogues are part of the program (their loaders have
// nothing to do).
const QStringList &loaderNames()
{
    static const QStringList names{u"en"_s, u"zh"_s};
    return names;
}

struct Registry
{
    // True until initializeMessages() accepts a locale; until then lookup() returns default texts
    // only.
    bool placeholder = true;
    QHash<QString, MessageLookup *> catalogues;
    // The last locale name looked up and the catalogue picked for it.
    std::optional<QString> lastLocale;
    // Null is remembered too, so a locale without a catalogue is not searched for again at each
    // key.
    MessageLookup *lastLookup = nullptr;
};

Registry &registry()
{
    static Registry r;
    return r;
}

std::optional<QString> &currentName()
{
    static std::optional<QString> name;
    return name;
}

// The index of "-" or "_" at position 2, or else 3; -1 when neither.
qsizetype separatorIndex(const QString &name)
{
    const auto isSeparator = [&](qsizetype i) { return name.at(i) == u'-' || name.at(i) == u'_'; };
    // The lengths are checked first because at() must not be given an index past the end.
    if (name.size() < 3)
        return -1;
    if (isSeparator(2))
        return 2;
    if (name.size() < 4)
        return -1;
    if (isSeparator(3))
        return 3;
    return -1;
}

} // namespace

QString canonicalizedLocale(const QString &name)
{
    if (name == u"C"_s)
        return u"en_ISO"_s;
    // Names of up to four characters pass unchanged. In longer ones the separator becomes an
    // underscore and a region under four characters is capitalised: "zh-cn" gives "zh_CN", but
    // "zh-Hans" gives "zh_Hans".
    if (name.size() <= 4)
        return name;
    const qsizetype index = separatorIndex(name);
    if (index < 0)
        return name;
    const QString language = name.left(index);
    QString region = name.mid(index + 1);
    if (region.size() < 4)
        region = region.toUpper();
    return language + u'_' + region;
}

QString shortLocale(const QString &name)
{
    if (name.size() < 2)
        return name;
    const qsizetype index = separatorIndex(name);
    // Without a separator, only names of two or three characters are lowered: "EN" gives "en",
    // while "English" stays as it is.
    if (index < 0)
        return name.size() <= 3 ? name.toLower() : name;
    return name.left(index).toLower();
}

std::optional<QString> verifiedLocale(const QString &name, const std::function<bool(const QString &)> &isKnown)
{
    // Tried from the name as given to the bare language, so "zh-cn" is tested as "zh-cn", "zh_CN"
    // and then "zh"; the first known form wins.
    for (const QString &candidate : {name, canonicalizedLocale(name), shortLocale(name)}) {
        if (isKnown(candidate))
            return candidate;
    }
    return std::nullopt;
}

MessageLookup *findExact(const QString &localeName)
{
    if (localeName == u"en"_s)
        return &englishMessages();
    if (localeName == u"zh"_s)
        return &chineseMessages();
    return nullptr;
}

bool messagesExistFor(const QString &localeName)
{
    return findExact(localeName) != nullptr;
}

MessageLookup *findGeneratedMessagesFor(const QString &localeName)
{
    const std::optional<QString> name = verifiedLocale(localeName, messagesExistFor);
    return name ? findExact(*name) : nullptr;
}

bool initializeMessages(const QString &localeName)
{
    const std::optional<QString> serving =
        verifiedLocale(localeName, [](const QString &name) { return loaderNames().contains(name); });
    if (!serving)
        return false;
    Registry &r = registry();
    r.placeholder = false;
    // Already registered counts as success; false is returned only for a name no loader serves.
    if (r.catalogues.contains(*serving))
        return true;
    const QString canonical = canonicalizedLocale(*serving);
    MessageLookup *catalogue = findGeneratedMessagesFor(canonical);
    if (!catalogue)
        return true;
    catalogue->ensureBuilt();
    r.catalogues.insert(*serving, catalogue);
    r.catalogues.insert(canonical, catalogue);
    // An earlier lookup may have remembered that this name had no catalogue; forgetting it makes
    // the next lookup search again.
    if (r.lastLocale == *serving) {
        r.lastLocale.reset();
        r.lastLookup = nullptr;
    }
    return true;
}

std::optional<QString> currentLocaleName()
{
    return currentName();
}

bool setCurrentLocaleName(const QString &name)
{
    if (currentName() == name)
        return false;
    currentName() = name;
    return true;
}

QString lookup(QStringView key, QStringView defaultText)
{
    Registry &r = registry();
    const std::optional<QString> &locale = currentName();
    if (r.placeholder || !locale)
        return defaultText.toString();
    // The search runs only when the locale differs from the last one looked up. With "zh"
    // registered, "zh_CN" resolves to that catalogue once, and later keys go straight to it.
    if (r.lastLocale != *locale) {
        const std::optional<QString> serving =
            verifiedLocale(*locale, [&r](const QString &name) { return r.catalogues.contains(name); });
        r.lastLocale = *locale;
        r.lastLookup = r.catalogues.value(serving.value_or(*locale), nullptr);
    }
    if (!r.lastLookup)
        return defaultText.toString();
    return r.lastLookup->text(key).value_or(defaultText.toString());
}

bool registryIsPlaceholder()
{
    return registry().placeholder;
}

QStringList registeredLocaleNames()
{
    QStringList names = registry().catalogues.keys();
    // A hash has no fixed key order; sorting gives the same list each time.
    std::sort(names.begin(), names.end());
    return names;
}

void resetForTesting()
{
    registry() = Registry{};
    currentName().reset();
    // The catalogues live outside the registry, which only points to them, so they must be emptied
    // separately.
    englishMessages().resetForTesting();
    chineseMessages().resetForTesting();
}

} // namespace Intl
