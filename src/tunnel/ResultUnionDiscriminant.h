#pragma once

#include <QObject>
#include <QString>

// The kind of a reply of the native tunnel library.
namespace ResultUnionDiscriminant {
Q_NAMESPACE

enum Value { error = 0, unit = 1, socketAddr = 2 };
Q_ENUM_NS(Value)

// Raises QuarnException "invalid discriminant value" for any other number.
Value fromValue(int value);
QString toText(Value value); // "ResultUnionDiscriminant.socketAddr"
} // namespace ResultUnionDiscriminant
