#include "base/AppConfig.h"

#include "base/AppPaths.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

QString AppConfig::filePath()
{
    return AppPaths::configDir() + u"/app.ini"_s;
}

QString AppConfig::value(const QString &key, const QString &fallback)
{
    const QString path = filePath();
    // Read afresh each time: the file is small and rarely read, and a missing
    // file must not be created by merely asking.
    if (!QFileInfo::exists(path))
        return fallback;
    const QSettings settings(path, QSettings::IniFormat);
    const QString stored = settings.value(key).toString();
    return stored.isEmpty() ? fallback : stored;
}

QString AppConfig::qrKeyPhrase()
{
    return value(u"qrConfig/keyPhrase"_s, kDefaultQrKeyPhrase);
}

QString AppConfig::qrIvPhrase()
{
    return value(u"qrConfig/ivPhrase"_s, kDefaultQrIvPhrase);
}

QString AppConfig::qrMarkerKey()
{
    return value(u"qrConfig/markerKey"_s, kDefaultQrMarkerKey);
}

QString AppConfig::qrMarkerValue()
{
    return value(u"qrConfig/markerValue"_s, kDefaultQrMarkerValue);
}
