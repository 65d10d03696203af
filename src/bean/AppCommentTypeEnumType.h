#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The kind of an app feedback ("appCommentType").
namespace AppCommentTypeEnumType {
Q_NAMESPACE
QML_ELEMENT

enum Value { unknown = 0, bug = 1, complaint = 2, suggestion = 3, exception = 4, courseContent = 5, other = 6 };
Q_ENUM_NS(Value)

QList<Value> values();
int value(Value member);
QString label(Value member); // "吐槽"
Value fromValue(std::optional<int> value); // unknown for none or no match
QString name(Value member);
QString toText(Value member);
} // namespace AppCommentTypeEnumType
