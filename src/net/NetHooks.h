#pragma once

#include "base/AppLocale.h"

#include <QString>

struct NetError;

// What the REST client reads from its neighbours: the preferences store, the
// catalogue's recorded locale, and the app's reactions to a failed request
// (the sign-in page on a 401, the failure toast). Kept in one place so
// AppNet's defaults are easy to follow.
namespace NetHooks {
// The reactions live on floors above the network (navigation, toasts), so the
// app installs them (app/AppHooks.cpp); until then a request fails quietly.
struct Reactions
{
    bool (*isLoginPageOpen)() = nullptr;
    void (*openLoginPage)() = nullptr;
    QString (*failureText)(const NetError &error) = nullptr;
    void (*showToast)(const QString &text) = nullptr;
};
void install(const Reactions &reactions);

QString storedPreference(const QString &key);
AppLocale recordedAppLocale();
bool isLoginPageOpen();
void openLoginPage();
// The toast text of a failure (empty: none), and showing a toast.
QString failureText(const NetError &error);
void showToast(const QString &text);
void showFailure(const NetError &error);
} // namespace NetHooks
