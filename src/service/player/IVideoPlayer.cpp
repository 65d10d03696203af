/*
 * Makes the video player through a replaceable factory, and falls back to QtVideoPlayer while the
 * stored factory is empty.
 */
#include "service/player/IVideoPlayer.h"

#include "service/player/QtVideoPlayer.h"

namespace {
IVideoPlayer::Factory &factory()
{
    static IVideoPlayer::Factory f;
    return f;
}
} // namespace

IVideoPlayer *IVideoPlayer::create(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new QtVideoPlayer(parent);
}

void IVideoPlayer::setFactory(Factory f)
{
    factory() = std::move(f);
}
