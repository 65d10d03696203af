// The audio service's transport controls and completion rules.
#include "app/AppError.h"
#include "app/AppZone.h"
#include "service/audio_player_service.h"
#include "utils/LogUtils.h"

using namespace Qt::StringLiterals;

QCoro::Task<> AudioPlayerService::play()
{
    if (m_audioPlayer)
        co_await m_audioPlayer->play();
}
