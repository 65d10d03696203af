#pragma once

#include "bean/AudioBean.h"

#include <QList>

// The tap on an episode row of a loaded list (search results, tag episodes,
// collection contents): an audio (or unknown-kind) episode that is not
// queued yet starts a new queue of the list's playable episodes at that row
// and opens the player; a queued one plays where it is (and so does any
// episode when there is no audio service); other kinds open on their page.
void tapEpisodeInList(const QList<AudioBean> &loaded, int index);
