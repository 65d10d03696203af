#pragma once

#include "bean/MediaItem.h"

#include <QString>
#include <optional>

// The device's own record of where the listener was: the current episode and
// second, kept at a pause, while playing and at quit, next to the report to
// the server. A restart that cannot hear the server restores from it, and a
// report the server never confirmed is sent again before the next restore.
// It belongs to the identity that kept it (a sign-out clears the preferences
// and with them the record).
namespace KeptPosition {

struct Record
{
    QString owner;
    MediaItem item;
    qint64 seconds = 0;
    // The server has not confirmed this second yet.
    bool pending = true;
};

// The identity reports go out under now: the user, else the device.
QString currentOwner();
void write(const MediaItem &item, qint64 seconds);
// The record of the current identity, if any.
std::optional<Record> read();
// A report of this episode at this second was answered: nothing to send again.
void confirm(const QString &episodeId, qint64 seconds);
bool holds(const MediaItem &item, qint64 seconds);

} // namespace KeptPosition
