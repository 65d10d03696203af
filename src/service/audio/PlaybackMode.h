/*
 * Puts the enum in a namespace with a meta-object, so that QML can use its values and C++ can get
 * their key names.
 */
#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The play order of the audio service.
namespace PlaybackModeNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(PlaybackMode)

enum class PlaybackMode { sequential, shuffle, repeatOne };
Q_ENUM_NS(PlaybackMode)

inline QString name(PlaybackMode mode)
{
    // Gives the key as spelled in the enum, for example "repeatOne".
    return QString::fromLatin1(QMetaEnum::fromType<PlaybackMode>().valueToKey(int(mode)));
}
} // namespace PlaybackModeNs

using PlaybackMode = PlaybackModeNs::PlaybackMode;
