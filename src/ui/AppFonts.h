#pragma once

#include <QString>
#include <QStringList>

// The faces the app draws its text with. Latin text keeps the desktop's own
// sans-serif face; Chinese text is drawn in Simplified Chinese forms whatever
// the desktop's language (fontconfig picks the Japanese forms of Noto Sans
// CJK for a desktop in English or C). Built with the app, "Heyin Sans SC" is
// that face cut down to the common characters; what it lacks comes from the
// system's Noto Sans CJK SC.
namespace AppFonts {

inline constexpr char16_t kChineseFamily[] = u"Heyin Sans SC";
inline constexpr char16_t kChineseFallbackFamily[] = u"Noto Sans CJK SC";

// Registers the app's faces and makes them the application font's fallbacks;
// once per process, before any QML is loaded.
void install();

// The application font's families given the desktop's face: that face first
// for Latin text, then the Chinese faces. A desktop face with Chinese
// characters of its own (a Japanese or Korean desktop's default) would draw
// them in its language's forms, so there the Chinese faces come first.
QStringList families(const QString &desktopFamily);

// The folder the faces are read from: "fonts" next to the core library.
QString directory();

} // namespace AppFonts
