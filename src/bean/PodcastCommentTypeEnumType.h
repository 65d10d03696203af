#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The kind of a programme feedback ("podcastCommentType").
namespace PodcastCommentTypeEnumType {
Q_NAMESPACE
QML_ELEMENT

enum Value { unknown = 0, normal = 1, witness = 2 };
Q_ENUM_NS(Value)

QList<Value> values();
int value(Value member);
QString label(Value member); // "节目反馈"
Value fromValue(std::optional<int> value); // unknown for none or no match
QString name(Value member);
QString toText(Value member);
} // namespace PodcastCommentTypeEnumType
