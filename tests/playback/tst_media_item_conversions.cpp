// Episode records and play-history records turned into queue items.
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "support/LogCapture.h"
#include "support/MediaItemCompare.h"
#include "utils/AppUtils.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
namespace K = MediaItemKeys;

// Feeds hand-built AudioBean and PlayHistoryBean values to the AppUtils converters and compares
// the resulting MediaItem fields and extras. emptyExtras is the baseline to which each table row
// adds only the keys its input changes, and fullEpisode is the filled record that the later tests
// use or alter. LogCapture and a signal spy watch side effects, so they are created before the
// call they observe. The declaration here lets the table carry an absent episode as a value.
Q_DECLARE_METATYPE(std::optional<AudioBean>)

namespace {

// Takes an optional address because an absent one and an empty one lead to different results in
// the table below.
AttachmentsBean attachment(int type, std::optional<QString> fullUrl)
{
    AttachmentsBean a;
    a.resourceType = type;
    a.fullUrl = std::move(fullUrl);
    return a;
}

// Gives the fields distinct values, so a mix-up shows: the duration is 42 but the played part 17,
// and episode and programme have different logos.
AudioBean fullEpisode()
{
    AudioBean e;
    e.id = u"ep1"_s;
    e.name = u"第一集"_s;
    e.podcastId = u"pod1"_s;
    e.albumId = u"alb1"_s;
    e.albumName = u"专辑"_s;
    e.description = u"简介"_s;
    e.duration = 42;
    e.size = 12345;
    e.logoFullUrl = u"http://h/ep.png"_s;
    e.playedCountStr = u"1.2万"_s;
    e.publishDate = u"2024-03-05T08:07:00"_s;
    e.fullUrl = u"http://h/media/audio/ep1.mp3"_s;
    e.currentDuration = 17;
    e.episodeType = EpisodeTypeEnum::audio;
    PodcastBean p;
    p.name = u"节目"_s;
    p.logoFullUrl = u"http://h/pod.png"_s;
    e.podcast = p;
    return e;
}

// The ten unconditional keys at their fallbacks.
QVariantMap emptyExtras()
{
    // The album icon falls back to a null value, where the others fall back to empty text or zero.
    // The video and text addresses are left out, because their keys appear only when the episode
    // supplies them.
    return {
        {K::playingPlayCountStr, u""_s}, {K::playingAuthorIcon, u""_s},  {K::playingDescription, u""_s},
        {K::playingAlbumIcon, QVariant()}, {K::playingEpisodeId, u""_s}, {K::playingFileSize, qint64(0)},
        {K::playingPushTime, u""_s},      {K::playingPlayedDuration, 0}, {K::playingPodcastId, u""_s},
        {K::playingAlbumId, u""_s},
    };
}

} // namespace

class TestMediaItemConversions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setupGlobalDebugPrint(); }
    void episode_data();
    void episode();
    void fullEpisodeFields();
    void videoFallbackLogLine();
    void history();
    void listSkipsUnplayable();
};

// In these rows an attachment of type 2 supplies the video address and one of type 5 the text
// address. The fallback to the episode's own addresses is tried only for the video type.
void TestMediaItemConversions::episode_data()
{
    QTest::addColumn<std::optional<AudioBean>>("episode");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("artUri");
    QTest::addColumn<QVariantMap>("extras");

    QTest::addRow("absent episode") << std::optional<AudioBean>() << u""_s << u""_s << emptyExtras();

    {
        AudioBean e;
        // Of two attachments of one type the later wins, so v2 replaces v1. The type 1 attachment
        // adds no key.
        e.attachments = {attachment(2, u"http://h/v1.mp4"_s), attachment(5, u"http://h/t1.html"_s),
                         attachment(2, u"http://h/v2.mp4"_s), attachment(1, u"http://h/a.mp3"_s)};
        QVariantMap x = emptyExtras();
        x.insert(K::playingVideoUrl, u"http://h/v2.mp4"_s);
        x.insert(K::playingTextUrl, u"http://h/t1.html"_s);
        QTest::addRow("two video attachments: the second") << std::optional(e) << u""_s << u""_s << x;
    }
    {
        AudioBean e;
        e.episodeType = EpisodeTypeEnum::video;
        // An empty fullUrl counts as missing here, and externalUrl is taken ahead of url. The
        // order of the fallback is thus fullUrl, externalUrl, url.
        e.fullUrl = u""_s;
        e.externalUrl = u"http://h/ext.mp4"_s;
        e.url = u"/v.mp4"_s;
        QVariantMap x = emptyExtras();
        x.insert(K::playingVideoUrl, u"http://h/ext.mp4"_s);
        QTest::addRow("video type, empty fullUrl: externalUrl") << std::optional(e) << u""_s << u""_s << x;
    }
    {
        AudioBean e;
        e.episodeType = EpisodeTypeEnum::video;
        // Attachments without an address leave both keys unset, so the video address falls through
        // to url and the text key stays out.
        e.attachments = {attachment(2, std::nullopt), attachment(5, std::nullopt)};
        e.url = u"/v.mp4"_s;
        QVariantMap x = emptyExtras();
        x.insert(K::playingVideoUrl, u"/v.mp4"_s);
        QTest::addRow("absent attachment addresses are skipped") << std::optional(e) << u""_s << u""_s << x;
    }
    {
        AudioBean e;
        e.episodeType = EpisodeTypeEnum::video;
        // An empty address, unlike an absent one, is stored: it sets the video key to empty text
        // and so blocks the fallback to fullUrl. For the text key the later t2 overwrites the
        // empty value.
        e.attachments = {attachment(2, u""_s), attachment(5, u""_s), attachment(5, u"http://h/t2.html"_s)};
        e.fullUrl = u"http://h/full.mp4"_s;
        QVariantMap x = emptyExtras();
        x.insert(K::playingVideoUrl, u""_s);
        x.insert(K::playingTextUrl, u"http://h/t2.html"_s);
        QTest::addRow("empty attachment address is kept") << std::optional(e) << u""_s << u""_s << x;
    }
    {
        AudioBean e;
        e.episodeType = EpisodeTypeEnum::audio;
        // The same url that serves a video episode in an earlier row is ignored for an audio
        // episode.
        e.url = u"/a.mp3"_s;
        QTest::addRow("audio without attachments, with url: neither key")
            << std::optional(e) << u""_s << u""_s << emptyExtras();
    }
    {
        AudioBean e;
        e.episodeType = EpisodeTypeEnum::video;
        QTest::addRow("video without any address: no key") << std::optional(e) << u""_s << u""_s << emptyExtras();
    }
    {
        AudioBean e;
        // Without a programme the episode's logo serves three places: author icon, album icon and
        // artwork. With one, the programme's logo takes the first and the last, as
        // fullEpisodeFields shows.
        e.logoFullUrl = u"http://h/own.png"_s;
        QVariantMap x = emptyExtras();
        x.insert(K::playingAuthorIcon, u"http://h/own.png"_s);
        x.insert(K::playingAlbumIcon, u"http://h/own.png"_s);
        QTest::addRow("no programme: art from own logo") << std::optional(e) << u""_s << u"http://h/own.png"_s << x;
    }
    {
        AudioBean e;
        PodcastBean p;
        // The programme's name still becomes the artist when neither side has a logo.
        p.name = u"节目"_s;
        e.podcast = p;
        QTest::addRow("no logos: album icon present and null")
            << std::optional(e) << u"节目"_s << u""_s << emptyExtras();
    }
}

void TestMediaItemConversions::episode()
{
    QFETCH(std::optional<AudioBean>, episode);
    QFETCH(QString, artist);
    QFETCH(QString, artUri);
    QFETCH(QVariantMap, extras);
    const MediaItem item = AppUtils::convertAudioBeanToMediaItemBean(episode);
    QCOMPARE(item.artist, artist);
    QCOMPARE(item.artUri.toString(), artUri);
    QVERIFY(item.playable);
    compareExtras(item.extras, extras);
    // QVariantMap::value returns an invalid value for a missing key, so only contains can tell a
    // null icon from an absent one.
    QVERIFY(item.extras.contains(K::playingAlbumIcon));
    // These fields are checked only for the absent episode, where each must fall back to empty
    // text or zero.
    if (!episode) {
        QCOMPARE(item.id, u""_s);
        QCOMPARE(item.title, u""_s);
        QCOMPARE(item.album, u""_s);
        QCOMPARE(item.duration, 0);
    }
}

void TestMediaItemConversions::fullEpisodeFields()
{
    LogCapture log;
    const MediaItem item = AppUtils::convertAudioBeanToMediaItemBean(fullEpisode());
    QCOMPARE(item.id, u"http://h/media/audio/ep1.mp3"_s);
    QCOMPARE(item.title, u"第一集"_s);
    QCOMPARE(item.album, u"专辑"_s);
    QCOMPARE(item.artist, u"节目"_s);
    QCOMPARE(item.duration, 42);
    // The artwork comes from the programme's logo, while the album icon in the extras comes from
    // the episode's.
    QCOMPARE(item.artUri, QUrl(u"http://h/pod.png"_s));
    compareExtras(item.extras, {
                                   {K::playingPlayCountStr, u"1.2万"_s},
                                   {K::playingAuthorIcon, u"http://h/pod.png"_s},
                                   {K::playingDescription, u"简介"_s},
                                   {K::playingAlbumIcon, u"http://h/ep.png"_s},
                                   {K::playingEpisodeId, u"ep1"_s},
                                   {K::playingFileSize, 12345},
                                   {K::playingPushTime, u"2024-03-05T08:07:00"_s},
                                   {K::playingPlayedDuration, 17},
                                   {K::playingPodcastId, u"pod1"_s},
                                   {K::playingAlbumId, u"alb1"_s},
                               });
    // The expected map above holds the size as an int, but the baseline map uses qint64; reading
    // it as a 64-bit number checks the value apart from its stored type.
    QCOMPARE(item.extras.value(K::playingFileSize).toLongLong(), 12345);
    QCOMPARE(item.extras.value(K::playingPlayedDuration).toInt(), 17);
    // The episode id is ep1 although item.id holds the address, so the two must not be used for
    // each other.
    QCOMPARE(episodeIdOf(item), u"ep1"_s);
    // Takes the line right after the heading, so the order of the two lines is checked and not
    // only their presence.
    QCOMPARE(log.lines().value(log.lines().indexOf(u"=== Converting AudioBean to MediaItem ==="_s) + 1),
             u"Episode name: 第一集"_s);
    QCOMPARE(item.toVariantMap().value(u"extras"_s).toMap().value(K::playingEpisodeId).toString(), u"ep1"_s);
}

// With no attachments fullUrl is the first fallback. The result is dropped because only the log
// line matters here.
void TestMediaItemConversions::videoFallbackLogLine()
{
    LogCapture log;
    AudioBean e;
    e.episodeType = EpisodeTypeEnum::video;
    e.fullUrl = u"http://h/full.mp4"_s;
    AppUtils::convertAudioBeanToMediaItemBean(e);
    QVERIFY(log.contains(u"Using fullUrl for video: http://h/full.mp4"_s));
}

void TestMediaItemConversions::history()
{
    LogCapture log;
    PlayHistoryBean withAlbum;
    withAlbum.albumId = u"albR"_s;
    withAlbum.currentDuration = 95;
    AudioBean e = fullEpisode();
    // Clears the episode's album id, so that the one from the history record, albR, has to fill
    // the gap.
    e.albumId.reset();
    withAlbum.episode = e;

    PlayHistoryBean noEpisode;
    noEpisode.albumId = u"albX"_s;

    PlayHistoryBean own;
    own.albumId = u"albR"_s;
    own.episode = fullEpisode();

    // Not const, because the converter writes album id and played time back into the episodes of
    // this list.
    QList<PlayHistoryBean> records{withAlbum, noEpisode, own};
    const QList<MediaItem> items = AppUtils::historyBeanToListMediaItem(records);
    // Three records give three items, even though the second has no episode, so an index into the
    // history also fits the result.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].extras.value(K::playingAlbumId).toString(), u"albR"_s);
    // The history's 95 replaces the 17 that the episode brought along.
    QCOMPARE(items[0].extras.value(K::playingPlayedDuration).toInt(), 95);
    QCOMPARE(records[0].episode->currentDuration, 95); // the caller's record changed
    QCOMPARE(records[0].episode->albumId, std::optional<QString>(u"albR"_s));
    QVERIFY(log.contains(u"🔧 historyBeanToListMediaItem: Fixing missing albumId in episode for 第一集"_s));
    // No episode: an empty item at its place.
    QCOMPARE(items[1].id, u""_s);
    QCOMPARE(items[1].extras.value(K::playingEpisodeId).toString(), u""_s);
    // The record's albX is lost: with no episode to write it into, the item keeps the empty
    // fallback.
    QCOMPARE(items[1].extras.value(K::playingAlbumId).toString(), u""_s);
    // The episode's own album id stays.
    QCOMPARE(items[2].extras.value(K::playingAlbumId).toString(), u"alb1"_s);
    // The played time is overwritten even when the record gives none: the episode's 17 becomes 0,
    // whereas its album id is replaced only when missing.
    QCOMPARE(items[2].extras.value(K::playingPlayedDuration).toInt(), 0);
}

// Unlike the history conversion, this one drops what it can't play, so positions in the result may
// differ from those in the input.
void TestMediaItemConversions::listSkipsUnplayable()
{
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    AudioBean a = fullEpisode();
    AudioBean b = fullEpisode();
    b.id = u"ep2"_s;
    b.name = u"坏的"_s;
    // A size of 0 alone makes the episode unplayable; its address is still the valid one from
    // fullEpisode.
    b.size = 0;
    AudioBean c = fullEpisode();
    c.id = u"ep3"_s;
    const QList<MediaItem> items = AppUtils::instance().convertToListMediaItem({a, b, c});
    QCOMPARE(items.size(), 2);
    QCOMPARE(episodeIdOf(items[0]), u"ep1"_s);
    QCOMPARE(episodeIdOf(items[1]), u"ep3"_s);
    // One toast for the one skipped episode, its text made of the episode's name and a fixed
    // message.
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"坏的当前资源不可播放"_s);
}

QTEST_MAIN(TestMediaItemConversions)
#include "tst_media_item_conversions.moc"
