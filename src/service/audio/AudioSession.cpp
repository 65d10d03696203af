/*
 * Returns at once without throwing, so play() simply carries on.
 */
#include "service/audio/AudioSession.h"

void AudioSession::activate()
{
}
