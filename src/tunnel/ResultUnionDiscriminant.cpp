/*
 * Turns the raw number of a reply into a checked enum value, and such a value into its text.
 */
#include "tunnel/ResultUnionDiscriminant.h"

#include "bean/EnumTable.h"
#include "tunnel/QuarnException.h"

using namespace Qt::StringLiterals;

namespace ResultUnionDiscriminant {

Value fromValue(int value)
{
    // 0, 1 and 2 pass; 3 raises, so callers only ever hold a named kind.
    switch (value) {
    case error:
    case unit:
    case socketAddr:
        return Value(value);
    default:
        throw QuarnException(u"invalid discriminant value"_s);
    }
}

QString toText(Value value)
{
    return EnumTable::toText(u"ResultUnionDiscriminant", value);
}

} // namespace ResultUnionDiscriminant
