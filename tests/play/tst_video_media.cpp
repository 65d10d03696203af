// The video page's set-up with the real player (Qt Multimedia on GStreamer)
// against the stand-in's MP4: the seeded clip loads, reports its length and
// plays; a missing file ends in the page's text for an invalid source.
#include "VideoPageFixture.h"

#include <gst/gst.h>

using namespace Qt::StringLiterals;
using namespace VideoPage;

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

private:
    AudioPage::Env m_env;
};

QTEST_MAIN(TstVideoMedia)
#include "tst_video_media.moc"
