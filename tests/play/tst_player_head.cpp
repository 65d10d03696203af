// The player head and transport, the mini player bar and the two sheets'
// openers: layout rules, the play/pause rules, the function buttons, the
// slider's seeks and report, the rotation, and grabs.
#include "AudioPageFixture.h"
#include "PageHost.h"
#include "support/TextSelection.h"

#include "base/ToastHost.h"
#include "bean/AudioBean.h"
#include "utils/AppUtils.h"
#include "utils/MyTheme.h"
#include "vm/dialog/PlaybackSpeedPickerViewModel.h"
#include "vm/dialog/SpeedIcon.h"
#include "vm/play/PlayerControls.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace AudioPage;

namespace {
// Puts the fake player into a processing state with one queued item.
void driveTo(AudioServiceRig &rig, ProcessingState state)
{
    // Each case takes the shortest way to its state on the fake player alone. Idle needs no step,
    // which playStartAudio() confirms by comparing the service's state with the row's after this
    // call.
    switch (state) {
    case ProcessingState::Idle:
        break;
    case ProcessingState::Loading: {
        // The load stays pending: nothing completes it.
        auto load = startTask(rig.player->setSources({QUrl(u"http://127.0.0.1/a.mp3"_s)}, 0));
        // The result is not wanted: the load only has to be under way for the state to be Loading.
        Q_UNUSED(load);
        break;
    }
    case ProcessingState::Buffering:
        rig.player->setBuffering();
        break;
    case ProcessingState::Ready:
        rig.player->setReady();
        break;
    case ProcessingState::Completed:
        // The item is made ready first and then finished, so Completed is reached through Ready
        // and not straight from Idle.
        rig.player->setReady();
        rig.player->finishItem();
        break;
    }
    ManualClock::flush();
}

// Keeps only exact matches, in the order they were made and with repeats, so entries such as
// "seek(…" drop out. The callers read an empty list as "the player was not touched".
QStringList playOrPause(const QStringList &calls)
{
    QStringList out;
    for (const QString &c : calls) {
        if (c == u"play"_s || c == u"pause"_s)
            out << c;
    }
    return out;
}
} // namespace

// The environment is started once and shared by all tests, while each test that needs a player
// builds its own AudioServiceRig on the stack. Where a test uses PlayerControls::instance(), the
// rig comes first.
class TstPlayerHead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // On failure the server's own output becomes the message, and Qt Test then runs none of the
    // tests.
    void initTestCase() { QVERIFY2(m_env.start(), qPrintable(m_env.server.output())); }
    void cleanupTestCase() { m_env.stop(); }
    void init() { m_env.reset(false); }
    // Qt Test calls init() and cleanup() around each data row, not just around each function, so
    // every row of the tables below starts from a reset environment.
    void cleanup() { m_env.cleanup(); }

    // Qt Test finds a table by name, the test's slot plus "_data", so the two have to be renamed
    // together. Without its table a test's QFETCH finds no data.
    void coverDiscSize_data();
    void coverDiscSize();
    void transportSizes_data();
    void transportSizes();
    void progressFraction_data();
    void progressFraction();
    void playStartAudio_data();
    void playStartAudio();
    void miniBarPlayPause_data();
    void miniBarPlayPause();
    void timeLabels();
    void functionRow_data();
    void functionRow();
    void timerSwitch();
    void sliderSeeksAndReport();
    void videoButtonWhilePaused();
    void speedPicker_data();
    void speedPicker();
    void rotationFollowsPlaying();
    void headGrabs();
    void descriptionCopies();
    void miniBarGrabs();

private:
    AudioPage::Env m_env;
};

void TstPlayerHead::coverDiscSize_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("size");
    // 0.25·h would be 211 here, so the height limit does not come into play.
    QTest::addRow("390x844") << 390.0 << 844.0 << 180.0;
    // 200 is 0.25·h, the limit that a wide window of ordinary height runs into.
    QTest::addRow("1280x800") << 1280.0 << 800.0 << 200.0;
    // The width decides here: 0.25·h would still allow 200, but the disc has to shrink to 50 to
    // fit.
    QTest::addRow("90 wide") << 90.0 << 800.0 << 50.0;
    // 0.35·h = 136.5 is raised to 150; 0.25·h = 97.5 is too small a limit to apply.
    QTest::addRow("landscape 800x390") << 800.0 << 390.0 << 150.0;
    // 0.32·w = 320 is cut to 300, and 0.25·h is 300 too, so the height limit takes nothing more
    // off. The next row lowers the height to make it bite.
    QTest::addRow("tall portrait 1000x1200") << 1000.0 << 1200.0 << 300.0;
    // 0.32·w = 320 → 300, then held to 0.25·h = 250.
    QTest::addRow("0.25h rule 1000x1000") << 1000.0 << 1000.0 << 250.0;
}

void TstPlayerHead::coverDiscSize()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, size);
    // QCOMPARE compares doubles with a small relative tolerance, so products such as 0.25·h need
    // not be exact to the last bit.
    QCOMPARE(PlayerControls::coverDiscSize(w, h), size);
}

// The widths stand in pairs on both sides of each step (319/320, 359/360, 399/400), so a step that
// moves by one, or a < that becomes <=, fails a row. From 360 to 400 only the two gaps grow.
void TstPlayerHead::transportSizes_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<int>>("sizes"); // icon, outer, inner, inset, least
    QTest::addRow("319") << 319.0 << QList<int>{24, 12, 10, 4, 36};
    QTest::addRow("320") << 320.0 << QList<int>{26, 16, 12, 8, 44};
    QTest::addRow("359") << 359.0 << QList<int>{26, 16, 12, 8, 44};
    QTest::addRow("360") << 360.0 << QList<int>{28, 25, 20, 8, 44};
    QTest::addRow("399") << 399.0 << QList<int>{28, 25, 20, 8, 44};
    QTest::addRow("400") << 400.0 << QList<int>{28, 40, 30, 8, 44};
}

void TstPlayerHead::transportSizes()
{
    QFETCH(double, width);
    QFETCH(QList<int>, sizes);
    const QVariantMap s = PlayerControls::transportSizes(width);
    // The order must match the "sizes" column. A key missing from the map reads as 0, and as no
    // expected value is 0, a renamed key fails here too.
    QCOMPARE((QList<int>{s.value(u"icon"_s).toInt(), s.value(u"outerGap"_s).toInt(), s.value(u"innerGap"_s).toInt(),
                         s.value(u"inset"_s).toInt(), s.value(u"least"_s).toInt()}),
             sizes);
}

void TstPlayerHead::progressFraction_data()
{
    // The rows need the LL suffix: Qt Test wants a value of exactly the column's type, and a plain
    // int literal would abort the run.
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("fraction");
    // A duration of zero gives 0 and not a division by zero.
    QTest::addRow("duration 0") << 5000LL << 0LL << 0.0;
    // 500/800 would be 0.625, but a duration under one second counts as zero whole seconds, so the
    // fraction is 0.
    QTest::addRow("duration 0.8 s") << 500LL << 800LL << 0.0;
    // Both times count in whole seconds: 30900 ms is 30 s, and 30/120 is 0.25, where the
    // milliseconds would give 0.2575.
    QTest::addRow("quarter") << 30900LL << 120000LL << 0.25;
    // 130/120 is more than 1 and is held to 1, so the bar cannot run past its end.
    QTest::addRow("past the end") << 130000LL << 120000LL << 1.0;
}

void TstPlayerHead::progressFraction()
{
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(double, fraction);
    // The tolerance is relative, so the rows that expect 0.0 pass on exactly zero only.
    QCOMPARE(PlayerControls::progressFraction(position, duration), fraction);
}

// A playing player is paused. Otherwise Ready and Idle play, Buffering and Completed play only
// when there is a current item, and Loading does nothing even with one. Compare
// miniBarPlayPause_data(), whose rules are stricter.
void TstPlayerHead::playStartAudio_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("item");
    QTest::addColumn<QString>("call");
    QTest::addRow("playing → pause") << int(ProcessingState::Ready) << true << true << u"pause"_s;
    QTest::addRow("ready → play") << int(ProcessingState::Ready) << false << true << u"play"_s;
    QTest::addRow("idle → play") << int(ProcessingState::Idle) << false << true << u"play"_s;
    QTest::addRow("buffering with item → play") << int(ProcessingState::Buffering) << false << true << u"play"_s;
    QTest::addRow("buffering without item → none") << int(ProcessingState::Buffering) << false << false << QString();
    QTest::addRow("completed with item → play") << int(ProcessingState::Completed) << false << true << u"play"_s;
    QTest::addRow("completed without item → none") << int(ProcessingState::Completed) << false << false << QString();
    QTest::addRow("loading → none") << int(ProcessingState::Loading) << false << true << QString();
}

void TstPlayerHead::playStartAudio()
{
    QFETCH(int, state);
    QFETCH(bool, playing);
    QFETCH(bool, item);
    QFETCH(QString, call);
    AudioServiceRig rig;
    // Without an item neither the queue nor the current item is set, which is what the "without
    // item" rows are about.
    if (item) {
        const MediaItem m = seededItem(u"episode/1/45"_s);
        Hook::setQueue(rig.service, {m});
        Hook::setCurrent(rig.service, m);
    }
    driveTo(rig, ProcessingState(state));
    // Playing comes after driveTo(), since it is a flag beside the processing state: the state
    // stays Ready while the player plays.
    if (playing)
        QVERIFY(waitTask(done(rig.player->play())));
    ManualClock::flush();
    // Makes sure the setup reached the state the row names. Otherwise a row that expects no call
    // could pass for the wrong reason.
    QCOMPARE(int(rig.service->processingState()), state);
    // Forgets the setup's own play(). Left in, it would be the first call found in the "playing →
    // pause" row.
    rig.player->clearCalls();
    PlayerControls::instance().playStartAudio();
    // Gives work that waits on the manual clock time to reach the player before its calls are
    // read.
    rig.clock.advance(500);
    const QStringList calls = playOrPause(rig.player->calls());
    // Only the first call is compared. An empty list stands for the rows' empty QString, and
    // first() must not be called on it.
    QCOMPARE(calls.isEmpty() ? QString() : calls.first(), call);
}

// The mini bar acts in the Ready state only: it pauses when playing and plays when not. Idle,
// Buffering and Completed give no call here, though playStartAudio() plays from all three when
// there is an item.
void TstPlayerHead::miniBarPlayPause_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("call");
    QTest::addRow("ready → play") << int(ProcessingState::Ready) << false << u"play"_s;
    QTest::addRow("playing → pause") << int(ProcessingState::Ready) << true << u"pause"_s;
    QTest::addRow("buffering → none") << int(ProcessingState::Buffering) << false << QString();
    QTest::addRow("loading → none") << int(ProcessingState::Loading) << false << QString();
    QTest::addRow("completed → none") << int(ProcessingState::Completed) << false << QString();
    QTest::addRow("idle → none") << int(ProcessingState::Idle) << false << QString();
}

void TstPlayerHead::miniBarPlayPause()
{
    QFETCH(int, state);
    QFETCH(bool, playing);
    QFETCH(QString, call);
    AudioServiceRig rig;
    const MediaItem m = seededItem(u"episode/1/45"_s);
    Hook::setQueue(rig.service, {m});
    // An item is set for every row, so the "none" rows are down to the state and not to an empty
    // player.
    Hook::setCurrent(rig.service, m);
    driveTo(rig, ProcessingState(state));
    if (playing)
        QVERIFY(waitTask(done(rig.player->play())));
    ManualClock::flush();
    rig.player->clearCalls();
    PlayerControls::instance().miniBarPlayPause();
    rig.clock.advance(500);
    const QStringList calls = playOrPause(rig.player->calls());
    QCOMPARE(calls.isEmpty() ? QString() : calls.first(), call);
}

// The input is in seconds, and the hours show only when there are some: 3725 = 1·3600 + 2·60 + 5
// gives 01:02:05, while 65 gives just 01:05.
void TstPlayerHead::timeLabels()
{
    QCOMPARE(AppUtils::formatDuration(65), u"01:05"_s);
    QCOMPARE(AppUtils::formatDuration(3725), u"01:02:05"_s);
    QCOMPARE(AppUtils::formatDuration(4000), u"01:06:40"_s);
    QCOMPARE(AppUtils::formatDuration(0), u"00:00"_s);
}

// The names stand in the order of the row's children, so a button that moves fails the test as
// well as one that is missing.
void TstPlayerHead::functionRow_data()
{
    QTest::addColumn<bool>("handout");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QStringList>("shown");
    // Timer and speed are there for every episode. The other two need the URL they open.
    QTest::addRow("none") << false << false << QStringList{u"timerButton"_s, u"speedButton"_s};
    QTest::addRow("both") << true << true
                          << QStringList{u"timerButton"_s, u"handoutButton"_s, u"videoButton"_s, u"speedButton"_s};
}

void TstPlayerHead::functionRow()
{
    QFETCH(bool, handout);
    QFETCH(bool, video);
    QFETCH(QStringList, shown);
    AudioServiceRig rig;
    MediaItem m = seededItem(u"episode/1/45"_s);
    if (handout)
        m.extras.insert(MediaItemKeys::playingTextUrl, u"https://example.invalid/handout"_s);
    if (video)
        m.extras.insert(MediaItemKeys::playingVideoUrl, u"https://example.invalid/video.mp4"_s);
    Hook::setQueue(rig.service, {m});
    Hook::setCurrent(rig.service, m);
    ManualClock::flush();
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *row = host.find<QQuickItem>(u"functionRow"_s);
    QVERIFY(row);
    // The buttons follow the item, so the row is read only once the view model has taken the
    // episode over.
    QTRY_VERIFY(!host.item()->property("pageState").value<AudioPlayingPageState *>()->viewModel()->episodeId().isEmpty());
    QStringList visible;
    // isVisible() is also false when a parent is hidden. A visible child without an objectName
    // would add an empty entry and fail the comparison.
    for (QQuickItem *child : row->childItems()) {
        if (child->isVisible())
            visible << child->objectName();
    }
    QCOMPARE(visible, shown);
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// The same call switches the timer on and, made again, off. Each time the toast, the badge and the
// service's flag have to agree.
void TstPlayerHead::timerSwitch()
{
    AudioServiceRig rig;
    const MediaItem m = seededItem(u"episode/1/45"_s);
    Hook::setQueue(rig.service, {m});
    Hook::setCurrent(rig.service, m);
    ManualClock::flush();
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    AudioPlayingViewModel *vm = state->viewModel();
    auto *badge = host.find<QQuickItem>(u"timerBadge"_s);
    // A spy records only what is emitted after it is made, so it has to be in place before the
    // first call.
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);

    // Set to true first, so that finding it false after the call shows that the call cleared it.
    AudioPlayerService::isUpdate = true;
    vm->setTimerClosePlayThisEpisode();
    QVERIFY(!AudioPlayerService::isUpdate);
    QCOMPARE(toasts.last().at(0).toString(), u"已设置在播放当前音频结束后停止播放"_s);
    ManualClock::flush();
    QTRY_VERIFY(badge->isVisible());
    QVERIFY(vm->stopAfterThisEpisode());
    QVERIFY(rig.service->stopAfterCurrent());

    vm->setTimerClosePlayThisEpisode();
    QCOMPARE(toasts.last().at(0).toString(), u"已取消设置"_s);
    ManualClock::flush();
    QTRY_VERIFY(!badge->isVisible());
    QVERIFY(!rig.service->stopAfterCurrent());
}

// seekToSeconds() only moves the player, while seekThenReport() moves it and then sends one
// report. The test counts both kinds of call to keep them apart.
void TstPlayerHead::sliderSeeksAndReport()
{
    AudioServiceRig rig;
    QList<QVariantMap> reports;
    // Takes the place of the real sender: it notes the body and finishes at once, so a report can
    // be counted as soon as it is sent.
    rig.service->setReportSenderForTest([&reports](QVariantMap body) -> QCoro::Task<> {
        reports << body;
        co_return;
    });
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue({seededItem(u"episode/1/45"_s)}, 0));
    QVERIFY(rig.runUntil(start, 5000));
    rig.clock.advance(2000);
    // Starting the queue may have sent reports and made player calls of its own. They are dropped
    // so that the counts below belong to the seeks.
    reports.clear();
    rig.player->clearCalls();
    for (qint64 s : {10, 20, 30})
        PlayerControls::instance().seekToSeconds(s);
    ManualClock::flush();
    // Three seeks in a row reach the player as three calls; none is merged or dropped.
    QCOMPARE(rig.player->calls().filter(u"seek("_s).size(), 3);
    QVERIFY(reports.isEmpty());

    // The player stands elsewhere: the report carries the position the seek
    // moved it to.
    rig.player->setPosition(12300);
    ManualClock::flush();
    QVERIFY(waitTask(done(PlayerControls::instance().seekThenReport(61))));
    rig.clock.advance(100);
    // The calls were last cleared before the first loop, so this is its three seeks plus the new
    // one.
    QCOMPARE(rig.player->calls().filter(u"seek("_s).size(), 4);
    QCOMPARE(reports.size(), 1);
    // 61 is the second asked for. A body filled from the position before the seek would say 12.
    QCOMPARE(reports.first().value(u"currentDuration"_s).toLongLong(), 61);
}

void TstPlayerHead::videoButtonWhilePaused()
{
    AudioServiceRig rig;
    MediaItem m = seededItem(u"episode/1/45"_s);
    m.extras.insert(MediaItemKeys::playingVideoUrl, u"https://example.invalid/video.mp4"_s);
    m.extras.insert(MediaItemKeys::playingTextUrl, u"https://example.invalid/handout"_s);
    Hook::setQueue(rig.service, {m});
    Hook::setCurrent(rig.service, m);
    ManualClock::flush();
    // A navigator of the test's own takes the page change, so current() can be read without
    // showing a page.
    Navigator navigator;
    navigator.attach();
    navigator.start();
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    AudioPlayingViewModel *vm = state.viewModel();
    QTRY_COMPARE(vm->playingVideoUrl(), u"https://example.invalid/video.mp4"_s);
    rig.player->clearCalls();
    QVERIFY(waitTask(done(vm->openVideo())));
    QCOMPARE(navigator.current()->location(), u"/play/video"_s);
    const QVariantMap args = navigator.current()->argument().toMap();
    // value<AudioBean>() gives an empty bean when the argument is missing or of another type, and
    // the id check below then fails.
    const AudioBean video = args.value(u"episode"_s).value<AudioBean>();
    QCOMPARE(video.idValue(), sid(u"episode/1/45"_s));
    QCOMPARE(video.episodeType, EpisodeTypeEnum::video);
    // The video's address travels in fullUrl and the handout's in externalUrl. An unset one reads
    // as an empty string and fails the comparison.
    QCOMPARE(video.fullUrl.value_or(QString()), u"https://example.invalid/video.mp4"_s);
    QCOMPARE(video.externalUrl.value_or(QString()), u"https://example.invalid/handout"_s);
    // Opening the video from a paused player must leave it alone: it is not started, and no
    // needless pause is sent either.
    QVERIFY(!rig.player->playing());
    QVERIFY(playOrPause(rig.player->calls()).isEmpty());

    // The other two guards.
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // This item gets no video or handout URL, so both actions have nothing to open and answer with
    // a toast.
    Hook::setCurrent(rig.service, seededItem(u"episode/1/44"_s));
    ManualClock::flush();
    QTRY_COMPARE(vm->playingVideoUrl(), QString());
    QVERIFY(waitTask(done(vm->openVideo())));
    QCOMPARE(toasts.last().at(0).toString(), u"暂无可播放的视频"_s);
    vm->showHandout();
    QCOMPARE(toasts.last().at(0).toString(), u"暂无讲义"_s);
    navigator.detach();
}

void TstPlayerHead::speedPicker_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("index");
    QTest::addRow("2.75") << QVariant(QVariantMap{{u"data"_s, 2.75}}) << 8;
    QTest::addRow("1.25") << QVariant(QVariantMap{{u"data"_s, 1.25}}) << 3;
    // A speed missing from the list selects the same row as no speed at all, index 2.
    QTest::addRow("2.25 is not offered") << QVariant(QVariantMap{{u"data"_s, 2.25}}) << 2;
    QTest::addRow("no data") << QVariant(QVariantMap{}) << 2;
}

void TstPlayerHead::speedPicker()
{
    QFETCH(QVariant, argument);
    QFETCH(int, index);
    AudioServiceRig rig;
    PageHost host;
    // The sheet holds a plain pointer to this entry. It is declared before the sheet, so it is
    // destroyed after it.
    RouteEntry entry(u"dialog/PlaybackSpeedPickerDialog.qml"_s, argument, true, true);
    std::unique_ptr<QObject> sheet = host.qml.create(
        QUrl(u"qrc:/qt/qml/Heyin/qml/dialog/PlaybackSpeedPickerDialog.qml"_s), {{u"route"_s, QVariant::fromValue(&entry)}});
    QVERIFY2(sheet, qPrintable(host.qml.warningText()));
    auto *vm = sheet->findChild<PlaybackSpeedPickerViewModel *>();
    QVERIFY(vm);
    QCOMPARE(vm->selectedIndex(), index);
    auto *wheel = sheet->findChild<QQuickItem *>(u"speedWheel"_s);
    QTRY_COMPARE(wheel->property("currentIndex").toInt(), index);
    // The wheel has not been touched, so confirming at once has to give back the speed of the row
    // selected at the start.
    QCOMPARE(vm->confirmResult().value(u"data"_s).toDouble(), PlaybackSpeedPickerViewModel::speeds().at(index));
    auto *item = qobject_cast<QQuickItem *>(sheet.get());
    // This sets the visual parent only; the unique_ptr still owns the sheet.
    item->setParentItem(host.window.contentItem());
    host.window.resize(390, 320);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // One row is enough for the picture. It waits until the wheel has come to rest with the
    // current row at its middle.
    if (index == 8) {
        QTRY_COMPARE(wheel->property("currentItem").value<QQuickItem *>()->mapToItem(wheel, QPointF(0, 28)).y(),
                     wheel->height() / 2);
        host.grab(u"speed_picker_sheet.png"_s);
    }

    // What the opener does with the sheet's answer, from a speed that is
    // neither the start nor any row's pick.
    const auto from = [&] {
        // Run before each answer below, so that the speed left by one cannot pass for the result
        // of the next.
        rig.service->setPlaybackSpeed(1.75);
        ManualClock::flush();
        return rig.service->speed() == 1.75;
    };
    QVERIFY(from());
    // An invalid QVariant means no answer, and the speed stays as it was.
    PlayerControls::applySpeedPickerResult(QVariant());
    QCOMPARE(rig.service->speed(), 1.75);
    QVERIFY(from());
    PlayerControls::applySpeedPickerResult(vm->confirmResult());
    QCOMPARE(rig.service->speed(), PlaybackSpeedPickerViewModel::speeds().at(index));
    QVERIFY(from());
    // A map without "data" is an answer all the same, unlike the invalid QVariant above: it sets
    // the speed to 1.0.
    PlayerControls::applySpeedPickerResult(QVariantMap{});
    QCOMPARE(rig.service->speed(), 1.0);
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

void TstPlayerHead::rotationFollowsPlaying()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    rig.player->runPositionClock(250);
    auto start = startTask(rig.service->playNewQueue({seededItem(u"episode/1/45"_s)}, 0));
    QVERIFY(rig.runUntil(start, 5000));
    QVERIFY(rig.service->isPlaying());
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *head = host.find<QQuickItem>(u"playerHead"_s);
    QVERIFY(head);
    QTRY_VERIFY(head->property("rotationRunning").toBool());
    // More than 0.001 of a turn shows that the clock really moves, and not just that the running
    // flag is set.
    QTRY_VERIFY(head->property("turns").toDouble() > 0.001);
    // The cover is drawn at the clock's angle, modulo one turn.
    auto *disc = host.find<QQuickItem>(u"discCover"_s);
    QVERIFY(disc);
    // "turns" counts on past 1, so only its fraction gives the angle: 2.25 turns are drawn at 0.25
    // · 360 = 90 degrees. Both values are read without going back to the event loop, so no frame
    // comes between them.
    const auto drawnAtClock = [&] {
        return qAbs(disc->rotation() - std::fmod(head->property("turns").toDouble(), 1.0) * 360) < 1e-6;
    };
    QVERIFY(drawnAtClock());
    // Checked again past one degree, since at an angle near zero a cover that does not turn could
    // look right.
    QTRY_VERIFY(disc->rotation() > 1);
    QVERIFY(drawnAtClock());
    QVERIFY(waitTask(done(rig.player->pause())));
    ManualClock::flush();
    QTRY_VERIFY(head->property("rotationPaused").toBool());
    // The angle is read only after the pause has reached the head, otherwise a last step could
    // still change it.
    const double stopped = head->property("turns").toDouble();
    settle(200);
    QCOMPARE(head->property("turns").toDouble(), stopped);
    QVERIFY(waitTask(done(rig.player->play())));
    ManualClock::flush();
    QTRY_VERIFY(!head->property("rotationPaused").toBool());
    // After the pause the count goes on past the value it stopped at.
    QTRY_VERIFY(head->property("turns").toDouble() > stopped);
}

void TstPlayerHead::headGrabs()
{
    AudioServiceRig rig;
    MediaItem m = seededItem(u"episode/1/45"_s);
    m.title = u"静夜思：床前明月光"_s;
    m.artist = u"晨读诗词"_s;
    m.extras.insert(MediaItemKeys::playingDescription, u"每天一首古诗，陪你慢慢读。"_s);
    m.extras.insert(MediaItemKeys::playingTextUrl, u"https://example.invalid/handout"_s);
    m.extras.insert(MediaItemKeys::playingVideoUrl, u"https://example.invalid/video.mp4"_s);
    Hook::setQueue(rig.service, {m});
    Hook::setCurrent(rig.service, m);
    ManualClock::flush();
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s, 360, 780), qPrintable(host.qml.warningText()));
    // The video button shows only once the item has arrived, so waiting for it keeps a half-filled
    // head out of the pictures.
    QTRY_VERIFY(host.find<QQuickItem>(u"videoButton"_s)->isVisible());
    QVERIFY(host.grab(u"player_head_360.png"_s));
    host.resize(1280, 800);
    QVERIFY(host.grab(u"player_head_1280.png"_s));
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// The episode's description is selected with the mouse and copied with
// Ctrl+C, as on any desktop; a long one still shows two lines at most.
void TstPlayerHead::descriptionCopies()
{
    AudioServiceRig rig;
    MediaItem m = seededItem(u"episode/1/45"_s);
    const QString description = u"每天一首古诗，陪你慢慢读。"_s;
    m.extras.insert(MediaItemKeys::playingDescription, description);
    Hook::setQueue(rig.service, {m});
    Hook::setCurrent(rig.service, m);
    ManualClock::flush();
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s, 1280, 800), qPrintable(host.qml.warningText()));
    auto *text = host.find<QQuickItem>(u"headDescription"_s);
    QVERIFY(text);
    QTRY_COMPARE(text->property("text").toString(), description);
    // Ctrl+C goes to the active window, so the copy below needs this one to be it.
    host.window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    // The page shows its head, at the list's top, however late the head grew.
    auto *list = host.find<QQuickItem>(u"contentList"_s);
    QVERIFY(list);
    // A list's origin can move away from 0 when its content changes size, so the top is where
    // contentY equals originY, not where it is 0.
    QTRY_COMPARE(list->property("contentY").toDouble(), list->property("originY").toDouble());
    // Again until the page has settled where the listener's hand goes.
    QTRY_COMPARE(dragSelectAndCopy(&host.window, text), description);

    // The parent's height is what the page shows of the text. The short description fills one line
    // at this width, which gives the measure for the two lines below.
    const qreal oneLine = text->parentItem()->height();
    QString longer;
    for (int i = 0; i < 30; ++i)
        longer += description;
    m.extras.insert(MediaItemKeys::playingDescription, longer);
    // The changed copy has to be set as the current item again for the page to show the longer
    // text.
    Hook::setCurrent(rig.service, m);
    ManualClock::flush();
    QTRY_COMPARE(text->property("text").toString(), longer);
    // The text itself really runs to more than two lines, so the height below is the result of the
    // limit and not of a short text.
    QVERIFY(text->property("lineCount").toInt() > 2);
    const qreal shown = text->parentItem()->height();
    // One pixel of difference is allowed for the rounding of line heights.
    QVERIFY2(qAbs(shown - 2 * oneLine) <= 1, qPrintable(QString::number(shown)));
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

void TstPlayerHead::miniBarGrabs()
{
    AudioServiceRig rig;
    // Once the window is gone, as the app does: its pictures leave Qt's cache
    // with their textures.
    const auto releasePictures = qScopeGuard(releaseClosedWindowPictures);
    // Everything from here on is declared after the guard and so is destroyed before it runs: the
    // scene first, then the window, then the harness.
    QmlHarness qml;
    QQuickWindow window;
    window.resize(390, 120);
    std::unique_ptr<QObject> scene = qml.createFromSource(R"(
        import QtQuick
        import Heyin
        Rectangle {
            width: 390; height: 120; color: "#F5F5F5"
            property alias bar: bar
            BotPlayWidget { id: bar; width: parent.width; anchors.bottom: parent.bottom }
        })");
    QVERIFY2(scene, qPrintable(qml.warningText()));
    qobject_cast<QQuickItem *>(scene.get())->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *bar = scene->property("bar").value<QQuickItem *>();
    // With no item the title is empty and the author is hidden.
    QCOMPARE(bar->findChild<QQuickItem *>(u"miniTitle"_s)->property("text").toString(), QString());
    QVERIFY(!bar->findChild<QQuickItem *>(u"miniAuthor"_s)->isVisible());
    QVERIFY(window.grabWindow().save(u"mini_bar_empty.png"_s));

    MediaItem m = seededItem(u"episode/1/45"_s);
    m.title = u"静夜思：床前明月光"_s;
    // With no artist the bar falls back to the album, which the author label is checked for below.
    m.artist = QString();
    m.album = u"唐诗三百首"_s;
    Hook::setQueue(rig.service, {m});
    Hook::setCurrent(rig.service, m);
    ManualClock::flush();
    QTRY_COMPARE(bar->findChild<QQuickItem *>(u"miniTitle"_s)->property("text").toString(), m.title);
    QCOMPARE(bar->findChild<QQuickItem *>(u"miniAuthor"_s)->property("text").toString(), u"唐诗三百首"_s);
    QVERIFY(window.grabWindow().save(u"mini_bar_item.png"_s));

    Navigator navigator;
    navigator.attach();
    navigator.start();
    // The point is in window coordinates. The bar sits at the bottom of the 120 high scene, and a
    // click on it there opens the audio page.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 70));
    QTRY_COMPARE(navigator.current()->location(), u"/play/audio"_s);
    navigator.detach();
    QVERIFY2(qml.warnings().isEmpty(), qPrintable(qml.warningText()));
}

// Makes the application object that windows and QML need. The include after it brings in the moc
// output for the Q_OBJECT class, which is declared in a .cpp and would not link without it.
QTEST_MAIN(TstPlayerHead)
#include "tst_player_head.moc"
