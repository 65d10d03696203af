#include "service/AudioSession.h"

void AudioSession::activate()
{
}
