#pragma once

#include "base/AppLocale.h"

#include <QString>

// What the REST client reads from its neighbours: the preferences store, the
// catalogue's recorded locale and the navigation facade. Kept in one place so
// AppNet's defaults are easy to follow.
namespace NetHooks {
QString storedPreference(const QString &key);
AppLocale recordedAppLocale();
bool isLoginPageOpen();
void openLoginPage();
} // namespace NetHooks
