/*
 * Holds the colour values of the light and dark schemes and the switch between them. Both schemes
 * are filled once, when the shared theme object is built; after that only the dark flag changes,
 * and its signal tells QML to read the scheme again. C++ and QML work on the same object, since
 * the QML factory returns the one that getInstance() owns.
 */
#include "utils/MyTheme.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
// Reads the number as alpha, red, green, blue, one byte each: 0xFF4169E1 gives alpha 255, red 65,
// green 105, blue 225. QColor's constructor from a plain QRgb would ignore the alpha byte.
QColor argb(quint32 value) { return QColor::fromRgba(value); }
}

// Each colour has to be set in both blocks, because a QColor left out stays invalid.
// appBarElevation keeps its default from the header.
MyTheme::MyTheme()
{
    m_light.dark = false;
    m_light.primary = argb(0xFF4169E1);
    m_light.onPrimary = argb(0xFFFFFFFF);
    m_light.primaryContainer = argb(0xFFD0E4FF);
    m_light.onPrimaryContainer = argb(0xFF001D34);
    m_light.secondary = argb(0xFF166E00);
    m_light.onSecondary = argb(0xFFFFFFFF);
    m_light.secondaryContainer = argb(0xFF7DFF5B);
    m_light.onSecondaryContainer = argb(0xFF032100);
    m_light.tertiary = argb(0xFF8C5000);
    m_light.onTertiary = argb(0xFFFFFFFF);
    m_light.tertiaryContainer = argb(0xFFFFDCBF);
    m_light.onTertiaryContainer = argb(0xFF2D1600);
    m_light.error = argb(0xFFBA1A1A);
    m_light.onError = argb(0xFFFFFFFF);
    m_light.errorContainer = argb(0xFFFFDAD6);
    m_light.onErrorContainer = argb(0xFF410002);
    m_light.surface = argb(0xFFFFFFFF);
    m_light.onSurface = argb(0xFF000000);
    m_light.surfaceContainer = argb(0xFFFFFFFF);
    m_light.surfaceContainerHighest = argb(0xFFFFFFFF);
    m_light.onSurfaceVariant = argb(0xFF42474E);
    m_light.outline = argb(0xFF73777F);
    m_light.text = argb(0xFF000000);

    m_dark.dark = true;
    m_dark.primary = argb(0xFF4169E1);
    m_dark.onPrimary = argb(0xFF003355);
    m_dark.primaryContainer = argb(0xFF004A79);
    m_dark.onPrimaryContainer = argb(0xFFD0E4FF);
    m_dark.secondary = argb(0xFF60E140);
    m_dark.onSecondary = argb(0xFF073900);
    m_dark.secondaryContainer = argb(0xFF0E5300);
    m_dark.onSecondaryContainer = argb(0xFF7DFF5B);
    m_dark.tertiary = argb(0xFFFFB873);
    m_dark.onTertiary = argb(0xFF4A2800);
    m_dark.tertiaryContainer = argb(0xFF6A3B00);
    m_dark.onTertiaryContainer = argb(0xFFFFDCBF);
    m_dark.error = argb(0xFFFFB4AB);
    m_dark.onError = argb(0xFF690005);
    m_dark.errorContainer = argb(0xFF93000A);
    m_dark.onErrorContainer = argb(0xFFFFDAD6);
    m_dark.surface = argb(0xFF000000);
    m_dark.onSurface = argb(0xFFFFFFFF);
    m_dark.surfaceContainer = argb(0xFF000000);
    m_dark.surfaceContainerHighest = argb(0xFFFFFFFF);
    m_dark.onSurfaceVariant = argb(0xFFC2C7CF);
    m_dark.outline = argb(0xFF8C9199);
    m_dark.text = argb(0xFFFFFFFF);
}

MyTheme &MyTheme::getInstance()
{
    // Built on the first call and kept until the program ends.
    static MyTheme theme;
    return theme;
}

MyTheme *MyTheme::create(QQmlEngine *, QJSEngine *)
{
    // The object is a static, so the engine must not delete it; C++ ownership is set before the
    // pointer is handed over.
    QJSEngine::setObjectOwnership(&getInstance(), QJSEngine::CppOwnership);
    return &getInstance();
}

void MyTheme::setDark(bool dark)
{
    // Setting the same value again sends no signal, so bindings are not evaluated for nothing.
    if (m_isDark == dark)
        return;
    // Stored before the signal, because listeners read current() and isDark() while it is being
    // sent.
    m_isDark = dark;
    Q_EMIT currentChanged();
}
