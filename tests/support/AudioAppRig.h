#pragma once

// The whole app on the stand-in with the audio service on the fake player and
// a manual clock as the app's own audio service, from before the app starts
// until after it has closed.
#include "playback/AudioServiceRig.h"
#include "support/PageRig.h"
#include "utils/AppUtils.h"

#include <memory>
#include <optional>

class AudioAppRig : public PageRig
{
public:
    // `loadMs`: every load completes on its own as media that long; none: loads
    // stay pending until the test completes them.
    explicit AudioAppRig(std::optional<qint64> loadMs = 600000) : m_loadMs(loadMs) {}

    bool start()
    {
        audio = std::make_unique<AudioServiceRig>();
        if (m_loadMs)
            audio->player->setAutoCompleteLoads(*m_loadMs);
        AppUtils::instance().audioService = audio->service;
        return PageRig::start();
    }
    void stop()
    {
        PageRig::stop();
        AppUtils::instance().audioService = nullptr;
        audio.reset();
    }

    std::unique_ptr<AudioServiceRig> audio;

private:
    std::optional<qint64> m_loadMs;
};
