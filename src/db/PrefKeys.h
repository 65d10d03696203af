#pragma once

#include <QStringView>

// Every key of the preferences store. The spelling is what the file holds, so
// existing stores keep working: never rename one.
namespace PrefKeys {
// Signed-in state: non-empty while a user is signed in.
inline constexpr QStringView token = u"token";
// Profile fields. Note the swap the store has always had: "displayId" holds
// the account name (the profile's "name") and "nickName" holds the profile's
// "displayId".
inline constexpr QStringView id = u"id";
inline constexpr QStringView displayId = u"displayId";
inline constexpr QStringView nickName = u"nickName";
inline constexpr QStringView avatar = u"avatar";
inline constexpr QStringView email = u"email";
inline constexpr QStringView identityUserId = u"identityUserId";
inline constexpr QStringView gender = u"gender";     // integer
inline constexpr QStringView ageRange = u"ageRange"; // integer
// The server-issued device id of a device without a signed-in user.
inline constexpr QStringView myDefId = u"myDefId";
// Web addresses the server publishes in its settings.
inline constexpr QStringView userAgreementUrl = u"userAgreementUrl";
inline constexpr QStringView privacyPolicyUrl = u"privacyPolicyUrl";
inline constexpr QStringView aboutUsUrl = u"aboutUsUrl";
inline constexpr QStringView faqUrl = u"faqUrl";
inline constexpr QStringView qrCodeUrl = u"qrCodeUrl";
inline constexpr QStringView shareAppUrl = u"shareAppUrl";
inline constexpr QStringView webAppUrl = u"webAppUrl";
// Ours, not the server's: the web-app origin used while "webAppUrl" is empty
// (empty: the app's default origin).
inline constexpr QStringView builtInWebAppUrl = u"builtInWebAppUrl";
// Ours: the development web app's origin the deep-link test page shows
// (empty: "http://localhost:8080").
inline constexpr QStringView devWebAppUrl = u"devWebAppUrl";
// Replaces the built-in REST base URL at start-up.
inline constexpr QStringView apiBaseUrl = u"apiBaseUrl";
inline constexpr QStringView ignoredUpdateVersion = u"ignored_update_version";
inline constexpr QStringView agreeProtocol = u"agreeProtocol"; // boolean
// Locale: language, country and script codes.
inline constexpr QStringView intlKey = u"intlKey";
inline constexpr QStringView intlCountry = u"intlCountry";
inline constexpr QStringView intlCode = u"intlCode";
// Tunnel flags, boolean, true when missing; read straight from the store.
inline constexpr QStringView quarnEnabled = u"quarn_enabled";
inline constexpr QStringView quarnAutoStart = u"quarn_auto_start";
// Ours: the main window's place and size when it was last closed ("x,y,w,h",
// its normal geometry also when it was maximized) and whether it was maximized.
inline constexpr QStringView windowGeometry = u"windowGeometry";
inline constexpr QStringView windowMaximized = u"windowMaximized"; // boolean
// Ours: the playing episode and second last kept on this device, for a restart
// that cannot hear the server (JSON text; see service/audio/KeptPosition.h).
inline constexpr QStringView keptPlayPosition = u"keptPlayPosition";
} // namespace PrefKeys
