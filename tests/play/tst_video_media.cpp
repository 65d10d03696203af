// The video page's set-up with the real player (Qt Multimedia on GStreamer)
// against the stand-in's MP4: the seeded clip loads, reports its length and
// plays; a missing file ends in the page's text for an invalid source; a
// player released while it loads still ends the wait for it.
#include "VideoPageFixture.h"
#include "base/AppZone.h"
#include "service/player/QtVideoPlayer.h"

#include <gst/gst.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace VideoPage;

namespace {

// Opens a source and notes how the wait for it ended.
QCoro::Task<> openAndNote(QtVideoPlayer *player, QUrl source, std::shared_ptr<QString> outcome)
{
    try {
        auto opening = player->open(std::move(source));
        co_await opening;
        *outcome = u"loaded"_s;
    } catch (const std::exception &e) {
        *outcome = QString::fromUtf8(e.what());
    }
}

} // namespace

class TstVideoMedia : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        GstElementFactory *decoder = gst_element_factory_find("avdec_h264");
        if (!decoder)
            QSKIP("no H.264 decoder (gstreamer1.0-libav) on this machine");
        gst_object_unref(decoder);
        QVERIFY2(m_env.start(), qPrintable(m_env.server.output()));
    }
    void cleanupTestCase() { m_env.stop(); }
    void init() { m_env.reset(false); }
    void cleanup() { m_env.cleanup(); }

    void seededClipPlays()
    {
        VideoPlayingPageState state;
        state.start(QVariantMap{{u"episodeId"_s, sid(u"episode/2/5"_s)}});
        QTRY_VERIFY_WITH_TIMEOUT(state.isInitialized() || state.hasError(), 30000);
        QVERIFY2(!state.hasError(), qPrintable(state.errorMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(state.isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(state.totalDuration() - 8000) <= 1000, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state.currentPosition() > 300, 10000);
    }

    void missingFileIsAnInvalidSource()
    {
        AudioBean episode;
        episode.id = sid(u"episode/2/5"_s);
        episode.fullUrl = m_env.server.url(u"/media/video/no-such-episode.mp4"_s).toString();
        VideoPlayingPageState state;
        state.start(QVariantMap{{u"data"_s, QVariant::fromValue(episode)}});
        QTRY_VERIFY_WITH_TIMEOUT(state.hasError() || state.isInitialized(), 30000);
        QCOMPARE(state.errorMessage(), u"视频源无效，请联系客服"_s);
    }

    // The page drops its player when the listener leaves while the video
    // loads: whoever waits for the load must go on (and free what it holds),
    // told that the player is gone.
    void releasedWhileLoading()
    {
        auto outcome = std::make_shared<QString>();
        auto *player = new QtVideoPlayer;
        AppZone::spawn(openAndNote(player, m_env.server.url(u"/media/video/"_s + sid(u"episode/2/5"_s) + u".mp4"_s), outcome));
        QVERIFY(outcome->isEmpty());
        delete player;
        QVERIFY(outcome->isEmpty()); // never inside the player's destructor
        QTRY_COMPARE(*outcome, u"the player was released"_s);
    }

private:
    AudioPage::Env m_env;
};

QTEST_MAIN(TstVideoMedia)
#include "tst_video_media.moc"
