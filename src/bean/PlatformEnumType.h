#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The client platforms known to the server ("platformType"). The values are
// single bits, but a received number is matched whole: 3 is unknown.
namespace PlatformEnumType {
Q_NAMESPACE
QML_ELEMENT

enum Value {
    unknown = 0,
    tarvAndroid = 1,
    goskAndroid = 2,
    mivoAndroid = 4,
    mivoIOS = 8,
    mivoWeb = 16,
    mivoMac = 32,
    mivoWindows = 64,
    newMivoAndroid = 128,
    newMivoIOS = 256,
    newMivoWeb = 512,
};
Q_ENUM_NS(Value)

QList<Value> values();
int value(Value member);
QString label(Value member); // "Mivo Mac"
Value fromValue(std::optional<int> value); // unknown for none or no match
QString name(Value member);
QString toText(Value member);
} // namespace PlatformEnumType
