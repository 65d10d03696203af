#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJsonValue;

// The state of an account-deletion request. On the wire it is the member's
// position (0 to 4) or its name.
namespace AccountDeletionStatus {
Q_NAMESPACE
QML_ELEMENT

enum Value { pending, processing, completed, cancelled, failed };
Q_ENUM_NS(Value)

QList<Value> values();
int index(Value member);
// An integer picks by position, a text by exact name; anything else (an
// integer out of range, an unknown name, another kind of value) is pending.
// A missing or null value is the caller's to handle (it means "no status").
Value fromJson(const QJsonValue &value);
QString name(Value member);
QString toText(Value member);
} // namespace AccountDeletionStatus
