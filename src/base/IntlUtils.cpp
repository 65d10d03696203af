/*
 * Keeps one process-wide pair of catalogue and locale, filled from a scope, for code that has no
 * view at hand.
 */
#include "base/IntlUtils.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "base/intl/LocalizationScope.h"
#include "base/intl/S.h"

using namespace Qt::StringLiterals;

namespace {
struct Stored
{
    S *localizations = nullptr;
    std::optional<AppLocale> locale;
};

Stored &stored()
{
    static Stored s;
    return s;
}
} // namespace

S *IntlUtils::localizations()
{
    Stored &s = stored();
    if (s.localizations)
        return s.localizations;
    // Once kept, this instance is returned without asking S::current() again, until a scope's
    // instance replaces it.
    if (S *current = S::current()) {
        s.localizations = current;
        return current;
    }
    // Not stored: a later load must still win.
    return S::defaultInstance();
}

void IntlUtils::initializeFromContext(const LocalizationScope *scope)
{
    try {
        // If S::of() throws, neither field has been written yet, so the earlier pair stays whole.
        stored().localizations = S::of(scope);
        stored().locale = scope->locale();
    } catch (...) {
        logPrint(u"Failed to initialize localizations from context: "_s
                 + describeException(std::current_exception()));
    }
}

std::optional<AppLocale> IntlUtils::currentLocale()
{
    return stored().locale;
}

void IntlUtils::resetForTesting()
{
    stored() = Stored{};
}
