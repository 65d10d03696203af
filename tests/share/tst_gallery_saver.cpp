#include "app/AppError.h"
#include "service/gallery_saver.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"
#include "utils/AppPaths.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QByteArray pngBytes()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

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
        m_pictures = m_dirs->root() + u"/Pictures"_s;
        ImageDownloaderService::setPicturesFolder(m_pictures);
    }
    void cleanup()
    {
        // Nothing is ever left in the app's temp folder.
        QVERIFY(QDir(AppPaths::temporaryDir()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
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
        const QString second = m_pictures + u"/禾音/"_s + name.chopped(4) + u" (1).png"_s;
        QCOMPARE(readAll(second), png);
        QCOMPARE(readAll(m_pictures + u"/禾音/"_s + name), png); // never overwritten
    }

    void baseNameOnly()
    {
        QVERIFY(ImageDownloaderService::saveImageBytesToGallery(pngBytes(), u"../../x.png"_s));
        QVERIFY(QFile::exists(m_pictures + u"/禾音/x.png"_s));
        QVERIFY(!QFile::exists(m_dirs->root() + u"/x.png"_s));
    }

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
        QCOMPARE(GallerySaver().albumFolder().endsWith(u"/禾音"_s), true);
    }

private:
    std::unique_ptr<TempAppDirs> m_dirs;
    QByteArray m_oldHome;
    QString m_pictures;
};

QTEST_MAIN(TstGallerySaver)
#include "tst_gallery_saver.moc"
