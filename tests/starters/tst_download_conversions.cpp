// Download rows to media items and episode records, and media items back to
// download rows, field by field.
#include "support/MediaItemCompare.h"
#include "utils/AppUtils.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace K = MediaItemKeys;

namespace {

// A completed video download with its text fields filled, each with a different value, so two
// fields swapped in a conversion show up. downloadedSize (500) and totalSize (9000) differ on
// purpose of the checks: a converted size must be 9000.
LocalAudioBean videoRow()
{
    LocalAudioBean row;
    row.name = u"视频一"_s;
    row.logoFullUrl = u"http://h/pod.png"_s;
    row.description = u"简介"_s;
    row.logo = u"http://h/ep.png"_s;
    row.episodeId = u"ep9"_s;
    row.publishDate = u"2024-03-05T08:07:00"_s;
    row.podcastId = u"pod1"_s;
    row.albumId = u"alb1"_s;
    row.albumName = u"专辑"_s;
    row.textWebUrl = u"http://h/handout.html"_s;
    row.videoUrl = u"http://h/v.mp4"_s;
    row.pathUrl = u"http://h/media/video/ep9.mp4"_s;
    row.filePath = u"/data/documents/video/视频一.mp4"_s;
    row.podcastName = u"节目"_s;
    row.playedCountStr = u"1.2万"_s;
    row.duration = 321;
    row.downloadedSize = 500;
    row.totalSize = 9000;
    row.progress = 100;
    row.isDownloaded = 1;
    row.status = DownloadStatus::completed;
    return row;
}

} // namespace

// The conversions are plain functions from one record to another, so the tests need no application
// set-up and share no state.
class TstDownloadConversions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void downloadedVideo();
    void rowWithoutTexts();
    void roundTrip();
    void itemWithoutExtras();
    void absentAndEmptyKeptApart_data();
    void absentAndEmptyKeptApart();
};

void TstDownloadConversions::downloadedVideo()
{
    const LocalAudioBean row = videoRow();

    const AudioBean episode = AppUtils::localAudioBeanToAudioBean(row);
    // The row has no kind of its own: a non-empty videoUrl makes it a video, and that address
    // becomes the single attachment, as both url and fullUrl.
    QCOMPARE(episode.episodeType, EpisodeTypeEnum::video);
    QCOMPARE(episode.attachments.size(), 1);
    QCOMPARE(episode.attachments.first().resourceType, 2);
    QCOMPARE(episode.attachments.first().url, std::optional<QString>(u"http://h/v.mp4"_s));
    QCOMPARE(episode.attachments.first().fullUrl, std::optional<QString>(u"http://h/v.mp4"_s));
    QCOMPARE(episode.id, std::optional<QString>(u"ep9"_s));
    // Both addresses of the episode come from pathUrl, the remote one. The file on disk appears
    // only in the media item, as its id.
    QCOMPARE(episode.url, std::optional<QString>(u"http://h/media/video/ep9.mp4"_s));
    QCOMPARE(episode.fullUrl, std::optional<QString>(u"http://h/media/video/ep9.mp4"_s));
    QCOMPARE(episode.externalUrl, std::optional<QString>(u"http://h/handout.html"_s));
    QCOMPARE(episode.size, qint64(9000));
    QCOMPARE(episode.duration, 321);
    QCOMPARE(episode.name, std::optional<QString>(u"视频一"_s));
    QCOMPARE(episode.logoFullUrl, std::optional<QString>(u"http://h/pod.png"_s));
    QCOMPARE(episode.albumName, std::optional<QString>(u"专辑"_s));
    QCOMPARE(episode.playedCountStr, std::optional<QString>(u"1.2万"_s));
    // The programme is not rebuilt from podcastName; the name is carried by the media item, as its
    // artist.
    QVERIFY(!episode.podcast);

    const MediaItem item = AppUtils::localAudioBeanToMediaItem(row);
    QCOMPARE(item.id, u"/data/documents/video/视频一.mp4"_s);
    QCOMPARE(item.title, u"视频一"_s);
    QCOMPARE(item.album, u"专辑"_s);
    QCOMPARE(item.artist, u"节目"_s);
    QCOMPARE(item.duration, qint64(321));
    // The picture comes from logo, the episode's own, while logoFullUrl ends up as
    // playingAuthorIcon. Swapping the two would show the wrong picture in both places.
    QCOMPARE(item.artUri, QUrl(u"http://h/ep.png"_s));
    QVERIFY(item.playable);
    // Here playingPlayedDuration holds the row's full length, 321, since a download row in this
    // test has no played position to give.
    compareExtras(item.extras, {
        {K::playingPlayCountStr, u"1.2万"_s},
        {K::playingAuthorIcon, u"http://h/pod.png"_s},
        {K::playingDescription, u"简介"_s},
        {K::playingAlbumIcon, u"http://h/ep.png"_s},
        {K::playingEpisodeId, u"ep9"_s},
        {K::playingFileSize, 9000},
        {K::playingPushTime, u"2024-03-05T08:07:00"_s},
        {K::playingPlayedDuration, 321},
        {K::playingPodcastId, u"pod1"_s},
        {K::playingTextUrl, u"http://h/handout.html"_s},
        {K::playingVideoUrl, u"http://h/v.mp4"_s},
        {K::playingAlbumId, u"alb1"_s},
    });
}

void TstDownloadConversions::rowWithoutTexts()
{
    LocalAudioBean row;
    // Present but empty: it must not turn the row into a video or produce an attachment without an
    // address.
    row.videoUrl = u""_s;
    row.duration = 12;

    const AudioBean episode = AppUtils::localAudioBeanToAudioBean(row);
    QCOMPARE(episode.episodeType, EpisodeTypeEnum::audio);
    QVERIFY(episode.attachments.isEmpty());
    // The episode record keeps a missing text absent, while the media item made from the same row
    // turns it into an empty id and title.
    QCOMPARE(episode.id, std::nullopt);
    QCOMPARE(episode.url, std::nullopt);

    const MediaItem item = AppUtils::localAudioBeanToMediaItem(row);
    QCOMPARE(item.id, u""_s);
    QCOMPARE(item.title, u""_s);
    QCOMPARE(item.artist, u""_s);
    QCOMPARE(item.artUri, QUrl());
    // Missing texts go two ways. Play count, album icon, text address and album id become keys
    // with no value; the author icon, description, episode id, push time and podcast id become
    // empty texts. playingVideoUrl is empty because the row itself stores an empty text.
    compareExtras(item.extras, {
        {K::playingPlayCountStr, QVariant()},
        {K::playingAuthorIcon, u""_s},
        {K::playingDescription, u""_s},
        {K::playingAlbumIcon, QVariant()},
        {K::playingEpisodeId, u""_s},
        {K::playingFileSize, 0},
        {K::playingPushTime, u""_s},
        {K::playingPlayedDuration, 12},
        {K::playingPodcastId, u""_s},
        {K::playingTextUrl, QVariant()},
        {K::playingVideoUrl, u""_s},
        {K::playingAlbumId, QVariant()},
    });
}

// Goes from an episode to a media item, on to a download row and back to a media item, and shows
// what is lost on the way.
void TstDownloadConversions::roundTrip()
{
    // The length (42) and the played position (17) differ, so it can be seen below which of them
    // reaches the row.
    const AudioBean source{.podcastId = u"pod1"_s, .name = u"第一集"_s, .albumId = u"alb1"_s,
                           .albumName = u"专辑"_s, .description = u"简介"_s, .duration = 42, .size = 12345,
                           .logoFullUrl = u"http://h/ep.png"_s, .playedCountStr = u"1.2万"_s,
                           .fullUrl = u"http://h/media/audio/ep1.mp3"_s, .publishDate = u"2024-03-05"_s,
                           .id = u"ep1"_s, .podcast = PodcastBean{.name = u"节目"_s, .logoFullUrl = u"http://h/pod.png"_s},
                           .currentDuration = 17, .episodeType = EpisodeTypeEnum::audio};
    const MediaItem item = AppUtils::convertAudioBeanToMediaItemBean(source);

    const LocalAudioBean row = AppUtils::mediaItemToLocalBean(item);
    // A new row starts as a waiting download with nothing fetched, whatever the media item held.
    QVERIFY(row.status == DownloadStatus::waiting);
    QCOMPARE(row.speed, u"0 KB/s"_s);
    QCOMPARE(row.downloadedSize, 0);
    QCOMPARE(row.progress, 0);
    QCOMPARE(row.isDownloaded, 0);
    // Accepts an absent path as well as an empty one; nothing has been saved to disk yet.
    QCOMPARE(row.filePath.value_or(QString()), u""_s);
    // The item's id, which is the episode's fullUrl at this point, becomes the address to download
    // from.
    QCOMPARE(row.pathUrl, std::optional<QString>(u"http://h/media/audio/ep1.mp3"_s));
    QCOMPARE(row.name, std::optional<QString>(u"第一集"_s));
    QCOMPARE(row.albumName, std::optional<QString>(u"专辑"_s));
    QCOMPARE(row.podcastName, std::optional<QString>(u"节目"_s));
    QCOMPARE(row.duration, 42);
    // The art URI wins over the episode picture in "playingAlbumIcon".
    QCOMPARE(row.logo, std::optional<QString>(u"http://h/pod.png"_s));
    QCOMPARE(row.logoFullUrl, std::optional<QString>(u"http://h/pod.png"_s));
    QCOMPARE(row.description, std::optional<QString>(u"简介"_s));
    QCOMPARE(row.episodeId, std::optional<QString>(u"ep1"_s));
    QCOMPARE(row.publishDate, std::optional<QString>(u"2024-03-05"_s));
    QCOMPARE(row.podcastId, std::optional<QString>(u"pod1"_s));
    QCOMPARE(row.albumId, std::optional<QString>(u"alb1"_s));
    QCOMPARE(row.playedCountStr, std::optional<QString>(u"1.2万"_s));
    QCOMPARE(row.textWebUrl, std::nullopt);
    QCOMPARE(row.videoUrl, std::nullopt);
    QCOMPARE(row.totalSize, 12345);

    const MediaItem back = AppUtils::localAudioBeanToMediaItem(row);
    // The id is taken from filePath and not from pathUrl, so an item made from a row that has no
    // file yet has an empty id.
    QCOMPARE(back.id, u""_s);
    // The row stores only the length, so 42 comes back and the played position 17 is gone.
    QCOMPARE(back.extras.value(K::playingPlayedDuration).toLongLong(), 42);
    QCOMPARE(back.extras.value(K::playingEpisodeId).toString(), u"ep1"_s);
    QCOMPARE(back.title, u"第一集"_s);
}

// Without extras the row can be filled only from the item's own fields. Comparing whole rows also
// checks that the rest keeps its defaults.
void TstDownloadConversions::itemWithoutExtras()
{
    MediaItem item;
    item.id = u"http://h/a.mp3"_s;
    item.title = u"标题"_s;
    item.album = u"专辑"_s;
    item.artist = u"节目"_s;
    item.duration = 61;
    item.artUri = QUrl(u"http://h/a.png"_s);

    LocalAudioBean expected;
    expected.name = u"标题"_s;
    expected.albumName = u"专辑"_s;
    expected.podcastName = u"节目"_s;
    expected.pathUrl = u"http://h/a.mp3"_s;
    expected.duration = 61;
    expected.logo = u"http://h/a.png"_s;
    QCOMPARE(AppUtils::mediaItemToLocalBean(item), expected);

    // An empty art URI must leave logo absent instead of storing an empty text.
    item.artUri = QUrl();
    expected.logo.reset();
    QCOMPARE(AppUtils::mediaItemToLocalBean(item), expected);
}

void TstDownloadConversions::absentAndEmptyKeptApart_data()
{
    QTest::addColumn<QVariant>("value"); // invalid: key absent
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addRow("absent") << QVariant() << std::optional<QString>();
    // This QVariant is valid but null, so the key is inserted with no value, while the row above
    // inserts no key. Both must be stored as absent.
    QTest::addRow("present with no value") << QVariant::fromValue(nullptr) << std::optional<QString>();
    QTest::addRow("empty text") << QVariant(u""_s) << std::optional<QString>(u""_s);
    QTest::addRow("text") << QVariant(u"x"_s) << std::optional<QString>(u"x"_s);
}

void TstDownloadConversions::absentAndEmptyKeptApart()
{
    QFETCH(QVariant, value);
    QFETCH(std::optional<QString>, stored);
    MediaItem item;
    // Keeps the extras from being empty in the "absent" row, where the loop below inserts nothing;
    // itemWithoutExtras() covers an item with no extras.
    item.extras.insert(K::playingFileSize, 7);
    for (const QString &key : {K::playingAlbumId, K::playingTextUrl, K::playingVideoUrl, K::playingPlayCountStr,
                               K::playingEpisodeId}) {
        if (value.isValid())
            item.extras.insert(key, value);
    }
    const LocalAudioBean row = AppUtils::mediaItemToLocalBean(item);
    QCOMPARE(row.albumId, stored);
    QCOMPARE(row.textWebUrl, stored);
    QCOMPARE(row.videoUrl, stored);
    QCOMPARE(row.playedCountStr, stored);
    // The identity texts fall back to the empty text instead.
    QCOMPARE(row.episodeId, std::optional<QString>(stored.value_or(u""_s)));
    QCOMPARE(row.totalSize, 7);
    // And back: a stored absence is a key present with no value, not an empty text.
    const MediaItem back = AppUtils::localAudioBeanToMediaItem(row);
    // Has to be checked on its own: value() of a missing key is null too, so the next comparison
    // could not tell a lost key from a key without value.
    QVERIFY(back.extras.contains(K::playingAlbumId));
    // An empty text is stored as a value, so it must come back as not null; only the first two
    // rows give null here.
    QCOMPARE(back.extras.value(K::playingAlbumId).isNull(), !stored.has_value());
}

QTEST_MAIN(TstDownloadConversions)
#include "tst_download_conversions.moc"
