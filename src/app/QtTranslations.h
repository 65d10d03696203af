#pragma once

#include "base/AppLocale.h"

#include <QTranslator>
#include <memory>

// Qt's own texts (the file dialog's buttons and labels, a text field's
// context menu) in the app's language, from the catalogues Qt installs
// (Debian's qt6-translations-l10n). Installed while the object lives.
//
// Only the texts Qt draws itself are taken: Qt's error texts (network,
// sockets, files) stay as Qt writes them, because the app reads them to
// choose its own message for the listener and writes them to the log.
class QtTranslations
{
public:
    QtTranslations() = default;
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Replaces the catalogue by the locale's; false when Qt has none for it
    // (Qt's English texts stay).
    bool setLocale(const AppLocale &locale);

private:
    void remove();

    std::unique_ptr<QTranslator> m_translator;
};
