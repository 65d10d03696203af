#include "AccountFormRules.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace AccountFormRules {

bool isEmail(const QString &text)
{
    // Anchored at the true end of the text: PCRE's "$" would also accept a
    // trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}"_s));
    return pattern.match(text).hasMatch();
}

bool isCode(const QString &text)
{
    return text.size() == 6;
}

bool passwordsMatch(const QString &password, const QString &confirmation)
{
    return password == confirmation;
}

} // namespace AccountFormRules
