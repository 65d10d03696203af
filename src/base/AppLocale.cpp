/*
 * Builds a locale from three preference texts and joins its non-empty parts into one name.
 */
#include "base/AppLocale.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString AppLocale::name() const
{
    QStringList parts{language};
    if (!script.isEmpty())
        parts << script;
    if (!country.isEmpty())
        parts << country;
    return parts.join(u'_');
}

AppLocale AppLocale::fromPreferences(const QString &intlKey, const QString &intlCountry,
                                     const QString &intlCode)
{
    if (intlKey.isEmpty())
        return AppLocale{u"zh"_s, {}, {}};
    // The code fills the script slot: "zh" with country "CN" and code "Hans" gives "zh_Hans_CN".
    return AppLocale{intlKey, intlCode, intlCountry};
}
