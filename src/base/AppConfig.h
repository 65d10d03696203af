#pragma once

#include <QString>

// The app's own configuration, apart from the listener's preferences (which
// logout and a password change clear): values the app ships with a default and
// an operator may override in "app.ini" beside the preferences file. The app
// only reads it.
//
// Keys:
//   supportEmail         the support address (read by LoginCheckUtils)
//   qrConfig/keyPhrase   pass phrase whose MD5 is the configuration code's AES key
//   qrConfig/ivPhrase    pass phrase whose MD5 is the configuration code's IV
//   qrConfig/markerKey   the one-character key every configuration code carries...
//   qrConfig/markerValue ...holding this one-character text value
class AppConfig
{
public:
    static QString filePath();

    static QString qrKeyPhrase();
    static QString qrIvPhrase();
    static QString qrMarkerKey();
    static QString qrMarkerValue();

    static inline const QString kDefaultQrKeyPhrase = QStringLiteral("mivo-blob-hidden-cipher-vgk");
    static inline const QString kDefaultQrIvPhrase = QStringLiteral("mivo-blob-hidden-cipher-qz");
    static inline const QString kDefaultQrMarkerKey = QStringLiteral("c");
    static inline const QString kDefaultQrMarkerValue = QStringLiteral("1");

private:
    // The stored text, or the default when the key is missing or empty.
    static QString value(const QString &key, const QString &fallback);
};
