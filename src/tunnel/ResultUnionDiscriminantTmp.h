/*
 * Declares the reply kinds as a Qt-registered enum with a text conversion.
 */
#pragma once

#include <QObject>
#include <QString>

namespace ResultUnionDiscriminant {
Q_NAMESPACE
enum Value { error = 0, unit = 1, socketAddr = 2 };
Q_ENUM_NS(Value)
QString toString(Value value);
}
