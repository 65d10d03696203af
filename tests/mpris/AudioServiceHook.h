#pragma once

#include "service/audio/AudioPlayerService.h"

// The audio service's friend: the one definition both session tests use, so
// they can share a program.
struct AudioPlayerServiceTestHook
{
    static void setQueue(AudioPlayerService *s, QList<MediaItem> items) { s->publishQueue(std::move(items)); }
    static void setMode(AudioPlayerService *s, PlaybackMode mode) { s->m_playbackMode = mode; }
};
