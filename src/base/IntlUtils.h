#pragma once

#include "base/AppLocale.h"

#include <optional>

class LocalizationScope;
class S;

// Access to the message catalogue without a view context.
class IntlUtils
{
public:
    // The instance taken from the scope, else the last loaded one, else the
    // shared default instance; never nullptr.
    static S *localizations();
    // Stores the scope's S and locale. Never raises: a failure is logged and
    // what was stored before stays.
    static void initializeFromContext(const LocalizationScope *scope);
    // The locale stored from the scope; the REST client's "Language" header
    // reads it.
    static std::optional<AppLocale> currentLocale();

    static void resetForTesting();
};
