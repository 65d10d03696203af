#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The kind of an episode; it decides how the episode opens. Received as
// "episodeType"; a missing or unknown number is unknown, which plays as audio.
namespace EpisodeTypeEnum {
Q_NAMESPACE
QML_ELEMENT

enum Value { unknown = 0, audio = 1, video = 2, article = 3, other = 4, image = 5 };
Q_ENUM_NS(Value)

QList<Value> values();      // declaration order
int value(Value member);    // the wire number
Value fromValue(int value); // unknown when no member has it
std::optional<Value> fromName(QStringView name);
QString name(Value member);
QString toText(Value member); // "EpisodeTypeEnum.video"
} // namespace EpisodeTypeEnum
