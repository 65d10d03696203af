/*
 * Declares a colour scheme as a plain value type and the theme singleton that offers two of them
 * to QML. Pages bind to the scheme in force, which is picked from the dark flag at each read, so
 * switching the flag and sending one signal is enough to recolour them. The schemes themselves are
 * filled in the constructor and have no setters.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Forward declarations are enough here, since the header only names pointers to these types.
class QQmlEngine;
class QJSEngine;

// One colour scheme of the app's theme.
struct ThemeData
{
    // A gadget gives QML named properties without the cost of a QObject, and unlike a QObject it
    // can be copied, which the by-value getters of MyTheme rely on.
    Q_GADGET
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(int appBarElevation MEMBER appBarElevation CONSTANT)
    QML_VALUE_TYPE(themeData)
public:
    bool dark = false;
    // These colours start out invalid. A new one needs a member, a Q_PROPERTY above and a value in
    // both schemes in the MyTheme constructor.
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceContainer, surfaceContainerHighest;
    QColor onSurfaceVariant, outline;
    QColor text;              // every text style carries only this colour
    int appBarElevation = 0;  // app bars stay flat, also under scrolled content
};

// Owns both schemes and the flag that chooses between them. Its constructor is private, so C++
// code goes through getInstance() and the QML engine through create().
class MyTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemeData lightTheme READ lightTheme CONSTANT)
    Q_PROPERTY(ThemeData darkTheme READ darkTheme CONSTANT)
    // The theme in force. The app always runs light; tests switch to the dark
    // values to see the pages that follow the brightness.
    Q_PROPERTY(ThemeData current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY currentChanged)
public:
    static MyTheme &getInstance();
    // The factory the QML engine calls for the singleton; it returns the same object as
    // getInstance().
    static MyTheme *create(QQmlEngine *, QJSEngine *);

    // Returns a copy, so a caller that changes it does not touch the stored scheme.
    ThemeData lightTheme() const { return m_light; }
    ThemeData darkTheme() const { return m_dark; }
    // Chosen at each call and not cached, so it cannot disagree with isDark().
    ThemeData current() const { return m_isDark ? m_dark : m_light; }
    bool isDark() const { return m_isDark; }
    void setDark(bool dark);

Q_SIGNALS:
    // Notifies for both current and dark, which change together.
    void currentChanged();

private:
    MyTheme();
    // Written only in the constructor, which is what allows lightTheme and darkTheme to be
    // declared CONSTANT.
    ThemeData m_light;
    ThemeData m_dark;
    // False at the start, so the light scheme is in force until setDark(true) is called.
    bool m_isDark = false;
};
