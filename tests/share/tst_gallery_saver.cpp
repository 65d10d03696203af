/*
 * Checks saving pictures to the gallery against real files, both through the static byte entry of
 * ImageDownloaderService and directly on GallerySaver. The first reports a refusal by returning
 * false and logging a line, the second by throwing AppError; both store into the 禾音 folder below
 * the Pictures folder. Before each test, HOME and the Pictures folder are pointed into a new
 * temporary root, and afterwards they are set back once the app's temp folder has been found
 * empty. Refusal tests mostly also look into the album, so a failed save that left a file behind
 * would be noticed.
 */
#include "base/AppError.h"
#include "base/AppPaths.h"
#include "service/share/GallerySaver.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A properly encoded picture, so a test that uses it and expects a refusal is testing something
// other than the content.
QByteArray pngBytes()
{
    return MediaFixtures::solidPng(QSize(32, 32), QColor(20, 120, 200), QImage::Format_ARGB32);
}

// A file that cannot be opened gives empty bytes, so a missing copy shows up as a failed
// comparison with the picture.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TstGallerySaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dirs = std::make_unique<TempAppDirs>();
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_dirs->root().toLocal8Bit());
        // Only the path is chosen here. The folder must not exist yet, because unwritablePictures
        // puts a plain file in its place.
        m_pictures = m_dirs->root() + u"/Pictures"_s;
        ImageDownloaderService::setPicturesFolder(m_pictures);
    }
    void cleanup()
    {
        // Nothing is ever left in the app's temp folder.
        QVERIFY(QDir(AppPaths::temporaryDir()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        // The setting is static and would outlive this test, so it is replaced before the
        // temporary root goes away.
        ImageDownloaderService::setPicturesFolder(QString());
        qputenv("HOME", m_oldHome);
        m_dirs.reset();
    }

    void savesIntoTheAlbum()
    {
        const QByteArray png = pngBytes();
        const QString name = u"分享二维码_"_s + QString::number(QDateTime::currentMSecsSinceEpoch()) + u".png"_s;
        QVERIFY(ImageDownloaderService::saveImageBytesToGallery(png, name));
        QCOMPARE(readAll(m_pictures + u"/禾音/"_s + name), png);
        QVERIFY(ImageDownloaderService::saveImageBytesToGallery(png, name));
        // chopped(4) removes ".png", so a second "x.png" is expected as "x (1).png".
        const QString second = m_pictures + u"/禾音/"_s + name.chopped(4) + u" (1).png"_s;
        QCOMPARE(readAll(second), png);
        QCOMPARE(readAll(m_pictures + u"/禾音/"_s + name), png); // never overwritten
    }

    void baseNameOnly()
    {
        QVERIFY(ImageDownloaderService::saveImageBytesToGallery(pngBytes(), u"../../x.png"_s));
        QVERIFY(QFile::exists(m_pictures + u"/禾音/x.png"_s));
        // From the album folder, "../../x.png" would climb past Pictures and land exactly here.
        QVERIFY(!QFile::exists(m_dirs->root() + u"/x.png"_s));
    }

    // One reason for refusal per row: wrong content, no content, and a valid picture without a
    // name.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addRow("text bytes") << QByteArray("not a picture at all") << u"a.png"_s;
        QTest::addRow("empty bytes") << QByteArray() << u"b.png"_s;
        QTest::addRow("no name") << pngBytes() << u""_s;
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        LogCapture log;
        QVERIFY(!ImageDownloaderService::saveImageBytesToGallery(bytes, name));
        QVERIFY(log.containsPart(u"保存图库失败："_s));
        // Listing a folder that does not exist also gives an empty list, so this holds whether or
        // not the album was created before the refusal.
        QVERIFY(QDir(m_pictures + u"/禾音"_s).entryList(QDir::Files).isEmpty());
    }

    void unwritablePictures()
    {
        // A file where the Pictures folder should be: nothing can go below it,
        // whoever runs the test.
        QFile blocker(m_pictures);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogCapture log;
        QVERIFY(!ImageDownloaderService::saveImageBytesToGallery(pngBytes(), u"c.png"_s));
        QVERIFY(log.containsPart(u"保存图库失败："_s));
    }

    void saverChecks()
    {
        GallerySaver saver(m_pictures);
        QCOMPARE(saver.albumFolder(), m_pictures + u"/禾音"_s);
        QVERIFY_THROWS_EXCEPTION(AppError, saver.saveToAppAlbum(QString()));
        // Without an argument the saver picks its own base folder, so only the album part of the
        // path is compared.
        QCOMPARE(GallerySaver().albumFolder().endsWith(u"/禾音"_s), true);
    }

    // The check looks at the text alone: it ignores case and accepts an ending anywhere, which
    // lets "p.avif?w=2" through but also "x.png.sh". Acceptance here therefore says nothing about
    // the content, which albumRefusals covers.
    void imageEndings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("jpeg upper case") << u"/a/B.JPEG"_s << true;
        QTest::addRow("heic mixed case") << u"photo.HeIc"_s << true;
        QTest::addRow("avif in a web address") << u"https://x.example/p.avif?w=2"_s << true;
        QTest::addRow("ending inside the text") << u"x.png.sh"_s << true;
        QTest::addRow("query without ending") << u"http://127.0.0.1/static/pic?id=1"_s << false;
        QTest::addRow("bmp") << u"scan.bmp"_s << false;
        QTest::addRow("no dot") << u"png"_s << false;
    }
    void imageEndings()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(GallerySaver::hasImageEnding(text), accepted);
    }

    // Each refusal raises, through the local entry and the address entry alike,
    // and leaves the album empty.
    void albumRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Rows with empty bytes get no file on disk: this one passes an empty path, and "gone.jpg"
        // names a file that was never written.
        QTest::addRow("empty path") << QString() << QByteArray();
        // The content is a valid PNG, so only the name can cause the refusal.
        QTest::addRow("picture without image ending") << u"picture.dat"_s << pngBytes();
        QTest::addRow("image ending, text content") << u"fake.png"_s << QByteArray("hello");
        // hasImageEnding accepts this name, so the refusal has to come from the content.
        QTest::addRow("ending inside, script content") << u"x.png.sh"_s << QByteArray("#!/bin/sh\necho hi\n");
        QTest::addRow("missing file") << u"gone.jpg"_s << QByteArray();
    }
    void albumRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QString path;
        if (!name.isEmpty()) {
            path = m_dirs->root() + u'/' + name;
            if (!bytes.isEmpty()) {
                // The inner scope closes the file and flushes its bytes before the saver reads it.
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(bytes);
            }
        }
        GallerySaver saver(m_pictures);
        QVERIFY_THROWS_EXCEPTION(AppError, saver.saveToAppAlbum(path));
        // The address entry is a coroutine, so its exception surfaces only when waitTask has run
        // it to the end.
        QVERIFY_THROWS_EXCEPTION(AppError, waitTask(saver.saveToAppAlbumFrom(path)));
        QVERIFY(QDir(saver.albumFolder()).entryList(QDir::Files).isEmpty());
    }

    // Saves one source three times, by plain path, by file URL and by plain path through the
    // address entry. All three share one numbering, so no copy replaces another.
    void collisionsKeepEveryCopy()
    {
        const QString path = m_dirs->root() + u"/cover.png"_s;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        file.close();
        GallerySaver saver(m_pictures);
        QVERIFY(saver.saveToAppAlbum(path));
        QVERIFY(waitTask(saver.saveToAppAlbumFrom(QUrl::fromLocalFile(path).toString())));
        QVERIFY(waitTask(saver.saveToAppAlbumFrom(path)));
        // Sorted by name, the numbered copies come first because a space sorts before a dot.
        QCOMPARE(QDir(saver.albumFolder()).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"cover (1).png"_s, u"cover (2).png"_s, u"cover.png"_s}));
        QVERIFY(QFile::exists(path)); // the source stays
    }

    // The detected format decides the ending: PNG data named "image_1.jpg" is stored as
    // "image_1.png". An ending that already fits is kept as spelled, so "b.jpeg" does not become
    // "b.jpg" and "d.WEBP" keeps its capitals.
    void albumCopyTakesTheDetectedFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("stored");
        QTest::addRow("png named jpg") << u"image_1.jpg"_s << QByteArray("PNG") << u"image_1.png"_s;
        QTest::addRow("jpeg named jpeg") << u"b.jpeg"_s << QByteArray("JPEG") << u"b.jpeg"_s;
        QTest::addRow("jpeg named png") << u"c.png"_s << QByteArray("JPEG") << u"c.jpg"_s;
        QTest::addRow("webp upper case") << u"d.WEBP"_s << QByteArray("WEBP") << u"d.WEBP"_s;
    }
    void albumCopyTakesTheDetectedFormat()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QString, stored);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_dirs->root() + u'/' + name;
        // The explicit format overrides the one Qt would derive from the file name, which is how
        // the mismatched rows are made. Saving fails here if Qt has no writer for that format.
        QVERIFY(image.save(path, format.constData()));
        GallerySaver saver(m_pictures);
        QVERIFY(saver.saveToAppAlbum(path));
        // Comparing the whole listing also shows that no second copy remains under the original
        // name.
        QCOMPARE(QDir(saver.albumFolder()).entryList(QDir::Files), QStringList{stored});
    }

private:
    std::unique_ptr<TempAppDirs> m_dirs;
    QByteArray m_oldHome;
    QString m_pictures;
};

QTEST_MAIN(TstGallerySaver)
#include "tst_gallery_saver.moc"
