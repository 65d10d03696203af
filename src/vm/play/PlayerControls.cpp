/*
 * Turns taps and slider moves into calls on the shared audio service, and computes sizes for the
 * player head from plain numbers. Controls that need the service fetch it when they run and return
 * early when it is null. Service actions are mostly spawned rather than awaited, so the QML caller
 * gets control back while they proceed. The speed picker is a two-step path: the sheet is awaited,
 * then its result is checked and applied. No playback state is stored here; the service is asked
 * each time.
 */
#include "vm/play/PlayerControls.h"

#include "base/AppZone.h"
#include "base/PlaybackTime.h"
#include "nav/NavigateUtils.h"
#include "service/audio/AudioPlayerService.h"

#include <QJSEngine>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString kChapterListQml = u"dialog/ChapterListDialog.qml"_s;
const QString kSpeedPickerQml = u"dialog/PlaybackSpeedPickerDialog.qml"_s;
} // namespace

PlayerControls &PlayerControls::instance()
{
    static PlayerControls controls;
    return controls;
}

PlayerControls *PlayerControls::create(QQmlEngine *, QJSEngine *)
{
    // The QML engine would otherwise own what this factory returns and try to delete a static C++
    // object.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void PlayerControls::playStartAudio()
{
    AudioPlayerService *service = AudioPlayerService::instance();
    if (!service)
        return;
    const ProcessingState state = service->processingState();
    // Tested before the state, so the switch below decides just for a player that is not playing.
    if (service->playsNow()) {
        AppZone::spawn(service->pauseWithDuration());
        return;
    }
    switch (state) {
    case ProcessingState::Ready:
    case ProcessingState::Idle:
        AppZone::spawn(service->play());
        break;
    case ProcessingState::Buffering:
    case ProcessingState::Completed:
        if (service->currentMediaItem())
            AppZone::spawn(service->play());
        break;
    case ProcessingState::Loading:
        break;
    }
}

// Idle, buffering and completed do nothing here, unlike in playStartAudio, and the pause is the
// plain one.
void PlayerControls::miniBarPlayPause()
{
    AudioPlayerService *service = AudioPlayerService::instance();
    if (!service)
        return;
    if (service->playsNow())
        AppZone::spawn(service->pause());
    else if (service->processingState() == ProcessingState::Ready)
        AppZone::spawn(service->play());
}

void PlayerControls::togglePlaybackMode()
{
    if (AudioPlayerService *service = AudioPlayerService::instance())
        AppZone::spawn(service->togglePlaybackMode());
}

void PlayerControls::seekToSeconds(qint64 seconds)
{
    // The service counts in milliseconds: 90 seconds becomes 90000.
    if (AudioPlayerService *service = AudioPlayerService::instance())
        AppZone::spawn(service->seek(seconds * 1000));
}

QCoro::Task<> PlayerControls::seekThenReport(qint64 seconds)
{
    AudioPlayerService *service = AudioPlayerService::instance();
    if (!service)
        co_return;
    // Notices a service destroyed while the seek was being started, before the raw pointer is used
    // again.
    QPointer<AudioPlayerService> guard(service);
    AppZone::spawn(service->seek(seconds * 1000));
    if (!guard || AudioPlayerService::isUpdate)
        co_return;
    auto report = service->updatePlayHistoryToServer();
    co_await report;
}

void PlayerControls::seekAndReport(qint64 seconds)
{
    AppZone::spawn(seekThenReport(seconds));
}

int PlayerControls::findPlayTagInQueue(const QString &episodeId) const
{
    AudioPlayerService *service = AudioPlayerService::instance();
    return service ? service->findPlayTagInQueue(episodeId) : -1;
}

void PlayerControls::playQueueItem(int index)
{
    AudioPlayerService *service = AudioPlayerService::instance();
    if (!service)
        return;
    // One copy serves both the range check and the read, so the index is tested against the list
    // it is used on.
    const QList<MediaItem> queue = service->queue();
    // The -1 that findPlayTagInQueue gives for an absent episode ends here.
    if (index < 0 || index >= queue.size())
        return;
    AppZone::spawn(service->playMediaItemWithCurrentDuration(queue.at(index)));
}

void PlayerControls::showPlayListDialog()
{
    OverlayOptions sheet;
    sheet.bottomSheet = true;
    AppZone::spawn(NavigateUtils::instance().showOverlay(kChapterListQml, QVariant(), sheet));
}

void PlayerControls::applySpeedPickerResult(const QVariant &result)
{
    // The type is tested first because toMap() turns other types into an empty map, and the
    // default below would then reset the speed to 1.0.
    if (result.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = result.toMap();
    bool ok = false;
    double speed = map.value(u"data"_s).toDouble(&ok);
    // A "data" entry that is missing or not a number gives 1.0; the text "1.5" still converts to
    // 1.5.
    if (!ok || !map.contains(u"data"_s))
        speed = 1.0;
    if (AudioPlayerService *service = AudioPlayerService::instance())
        service->setPlaybackSpeed(speed);
}

QCoro::Task<> PlayerControls::showPlaybackSpeedDialog(double speed)
{
    OverlayOptions sheet;
    sheet.bottomSheet = true;
    auto picker = NavigateUtils::instance().showOverlay(kSpeedPickerQml, QVariantMap{{u"data"_s, speed}}, sheet);
    const QVariant result = co_await picker;
    // Looks the service up itself, so one that came or went while the sheet was open is handled.
    applySpeedPickerResult(result);
}

void PlayerControls::showSpeedPicker(double speed)
{
    AppZone::spawn(showPlaybackSpeedDialog(speed));
}

double PlayerControls::coverDiscSize(double w, double h)
{
    // Too small a screen for any layout rule.
    if (w < 100 || h < 100)
        return 50;
    const bool landscape = w > h;
    // A square screen takes the portrait rule. At 1000 × 500 the landscape rule gives 175, and the
    // quarter-height limit below lowers it to 125. At 400 × 800 the portrait rule gives 128,
    // raised to 180, which stays under the quarter height of 200.
    double size = landscape ? std::clamp(h * 0.35, 150.0, 250.0) : std::clamp(w * 0.32, 180.0, 300.0);
    // Leaves room for the rest of the head, unless that would make the disc tiny.
    if (size > h * 0.25 && h * 0.25 > 100)
        size = h * 0.25;
    size = std::clamp(size, 50.0, 350.0);
    // The shares of the screen come last and win over the lower bound: at 100 × 100 the 180 from
    // above becomes 40.
    return std::min({size, w * 0.8, h * 0.4});
}

QVariantMap PlayerControls::transportSizes(double width)
{
    struct Sizes
    {
        // The rows below fill these by position, so the order here must match theirs.
        int icon, outer, inner, inset, least;
    };
    Sizes s;
    // The limits are exclusive: a width of exactly 360 takes the third row, with an outer gap of
    // 25.
    if (width < 320)
        s = {24, 12, 10, 4, 36};
    else if (width < 360)
        s = {26, 16, 12, 8, 44};
    else if (width < 400)
        s = {28, 25, 20, 8, 44};
    else
        s = {28, 40, 30, 8, 44};
    // QML sees the map as an object with these names, so a renamed key would read as undefined
    // there.
    return {{u"icon"_s, s.icon}, {u"outerGap"_s, s.outer}, {u"innerGap"_s, s.inner},
            {u"inset"_s, s.inset}, {u"least"_s, s.least}};
}

double PlayerControls::progressFraction(qint64 positionMs, qint64 durationMs)
{
    return PlaybackTime::playedFraction(positionMs, durationMs);
}

qint64 PlayerControls::shownSeconds(qint64 durationMs)
{
    return PlaybackTime::wholeSeconds(durationMs);
}
