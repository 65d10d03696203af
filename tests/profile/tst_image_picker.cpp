// The photo-library picker: the scaled JPEG copy it hands on, and the way it
// waits for the desktop's file dialog.
#include "base/AppError.h"
#include "base/AppPaths.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "ui/ImagePicker.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A JPEG of two halves, left red and right blue, carrying EXIF orientation 6
// ("rotate 90° clockwise to show"), which the encoder itself never writes.
QByteArray rotatedJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter ends with this statement, so the red half is finished before the image
    // is encoded below.
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);

    // The length is given because the bytes contain zeros; built from the bare literal, the array
    // would stop at the first one.
    QByteArray tiff("II*\0\x08\0\0\0", 8);     // little-endian TIFF, first IFD at 8
    tiff += QByteArray("\x01\0", 2);            // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12); // Orientation, SHORT, 1, value 6
    tiff += QByteArray("\0\0\0\0", 4);          // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // A JPEG segment's length counts its own two bytes and the payload, but not the marker. Here
    // the payload is 6 + 8 + 2 + 12 + 4 = 32 bytes, so the length is 34, written high byte first
    // as 00 22, although the TIFF data inside is little-endian.
    const quint16 length = quint16(payload.size() + 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2); // right after SOI
}

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    // A short write counts as a failure too. Callers see either failure as an empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // The file closes as the function returns, so the bytes are flushed before a caller opens the
    // path.
    return path;
}

QString writeImage(const QString &folder, const QString &name, const QSize &size)
{
    // The encoder is chosen from the ending of the name, so the same helper makes the PNG, JPEG
    // and BMP sources. A failed save gives an empty path.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(30, 140, 90));
    const QString path = folder + u'/' + name;
    return image.save(path) ? path : QString();
}

// JPEG is lossy, so the colours are matched with wide margins instead of exact values.
bool isRed(QRgb c) { return qRed(c) > 180 && qBlue(c) < 80; }
bool isBlue(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80; }

} // namespace

class TstImagePicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void scaledCopy_data();
    void scaledCopy();
    void rotatedPhotoComesOutUpright();
    void unreadableFileRaises_data();
    void unreadableFileRaises();
    void transparencyBecomesWhite();
    void fileDialogAnswers_data();
    void fileDialogAnswers();
    void pickerGoneWhileDialogOpen();
    void hugePictureDecodedOffTheWindow();
    void vectorPicturesRefused_data();
    void vectorPicturesRefused();

private:
    // Made in initTestCase and kept until the test object goes, so it spans the test functions
    // that look into AppPaths::temporaryDir().
    std::unique_ptr<TempAppDirs> m_dirs;
    // Shared by the tests, so file names matter: "drawing.png" is written by two of them and
    // simply overwritten, while "absent.jpg" must stay unwritten for the missing file row.
    QTemporaryDir m_sources;
};

void TstImagePicker::initTestCase()
{
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY(m_sources.isValid());
}

void TstImagePicker::scaledCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("expected");
    // The longer side sets the scale: 2000 × 1024 / 3000 = 682.67, rounded to 683.
    QTest::addRow("wide 3000x2000 png") << u"wide.png"_s << QSize(3000, 2000) << QSize(1024, 683);
    // Here the height is the limit: 1500 × 1024 / 4000 = 384.
    QTest::addRow("tall 1500x4000 png") << u"tall.png"_s << QSize(1500, 4000) << QSize(384, 1024);
    // The limits are a ceiling, so a smaller picture is not enlarged.
    QTest::addRow("800x600 keeps its size") << u"small.png"_s << QSize(800, 600) << QSize(800, 600);
    QTest::addRow("exactly 1024 square") << u"square.jpg"_s << QSize(1024, 1024) << QSize(1024, 1024);
    QTest::addRow("bmp 2048x100") << u"strip.bmp"_s << QSize(2048, 100) << QSize(1024, 50);
}

void TstImagePicker::scaledCopy()
{
    QFETCH(QString, name);
    QFETCH(QSize, source);
    QFETCH(QSize, expected);
    const QString original = writeImage(m_sources.path(), name, source);
    QVERIFY(!original.isEmpty());
    // Read before the copy is made, to compare with the file's bytes afterwards.
    const QByteArray before = [&] { QFile f(original); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    const QString copy = ImagePicker::scaledCopy(original, {1024, 1024, 85});

    // Holds for the 1024 square JPEG as well: a picture already within the limits and in the right
    // format still gets a new file.
    QVERIFY(copy != original);
    QCOMPARE(QFileInfo(copy).absolutePath(), AppPaths::temporaryDir());
    QImageReader reader(copy);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), expected);
    // The listener's own file is left as it was.
    QFile again(original);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), before);
}

void TstImagePicker::rotatedPhotoComesOutUpright()
{
    const QString original = writeFile(m_sources.path(), u"rotated.jpg"_s, rotatedJpeg(300, 200));
    QVERIFY(!original.isEmpty());
    QImageReader probe(original);
    // Checks the hand-built EXIF block first. If Qt did not see the rotation, the checks below
    // would say nothing about how the picker treats it.
    QCOMPARE(probe.transformation(), QImageIOHandler::TransformationRotate90);

    const QString copyPath = ImagePicker::scaledCopy(original, {1024, 1024, 85});
    // Read as stored, without any orientation data: already upright.
    QImageReader plain(copyPath);
    // With the transform off, an orientation tag left in the copy has no effect here, so the
    // upright size has to come from the stored pixels.
    plain.setAutoTransform(false);
    const QImage copy = plain.read();
    // Both sides are under 1024, so 300×200 is turned to 200×300 without scaling.
    QCOMPARE(copy.size(), QSize(200, 300));
    // The stored left half (red) is the top once turned.
    QVERIFY(isRed(copy.pixel(100, 40)));
    QVERIFY(isBlue(copy.pixel(100, 260)));
}

void TstImagePicker::unreadableFileRaises_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notPicture = u"不是支持的图片格式"_s;
    QTest::addRow("text file") << u"notes.txt"_s << QByteArray("这不是图片\n") << notPicture;
    QTest::addRow("text with a picture ending") << u"fake.png"_s << QByteArray("hello") << notPicture;
    QTest::addRow("SVG named as PNG")
        << u"drawing.png"_s
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"><rect width=\"20\" "
                      "height=\"20\"/></svg>")
        << notPicture;
    QByteArray damaged;
    {
        QBuffer buffer(&damaged);
        buffer.open(QIODevice::WriteOnly);
        QImage(300, 300, QImage::Format_RGB32).save(&buffer, "png");
    }
    // The PNG signature and header chunk take 33 bytes, so the format is still recognised but the
    // pixels are incomplete. That is why this row expects the "damaged" message and not the
    // "unsupported" one.
    damaged.truncate(60); // the header and the start of the pixels
    QTest::addRow("damaged PNG") << u"cut.png"_s << damaged << u"图片已损坏，无法读取"_s;
    // The empty name is a marker: the test then uses a path that was not written.
    QTest::addRow("missing file") << u""_s << QByteArray() << u"图片文件无法打开"_s;
}

// The error a listener reads names what went wrong in Chinese: no path, no
// words of the picture reader's.
void TstImagePicker::unreadableFileRaises()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = name.isEmpty() ? m_sources.filePath(u"absent.jpg"_s)
                                        : writeFile(m_sources.path(), name, bytes);
    // The listing is compared after the failure, so a half-made copy left in the temporary folder
    // fails the test.
    const QStringList before = QDir(AppPaths::temporaryDir()).entryList(QDir::Files);
    QVERIFY_THROWS_EXCEPTION(AppError, ImagePicker::scaledCopy(path, {1024, 1024, 85}));
    QCOMPARE(QDir(AppPaths::temporaryDir()).entryList(QDir::Files), before);
    QString said;
    // The macro above checks the exception's type but does not hand it over, so the call is
    // repeated to read the message. Should nothing be thrown, the text stays empty and the
    // comparison fails.
    try {
        ImagePicker::scaledCopy(path, {1024, 1024, 85});
    } catch (const AppError &error) {
        said = error.message();
    }
    QCOMPARE(said, message);
}

void TstImagePicker::transparencyBecomesWhite()
{
    QImage image(40, 40, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha. JPEG has no alpha channel, so merely dropping it
    // would give black; a white result means the picture was laid on white.
    image.fill(Qt::transparent);
    const QString path = m_sources.filePath(u"clear.png"_s);
    QVERIFY(image.save(path));
    const QImage copy(ImagePicker::scaledCopy(path, {1024, 1024, 85}));
    QVERIFY(qRed(copy.pixel(20, 20)) > 240 && qGreen(copy.pixel(20, 20)) > 240);
}

void TstImagePicker::fileDialogAnswers_data()
{
    QTest::addColumn<int>("answer"); // 0 cancel, 1 a picture, 2 not a picture, 3 a web address
    QTest::addRow("cancelled") << 0;
    QTest::addRow("picture") << 1;
    QTest::addRow("not a picture") << 2;
    QTest::addRow("not a local file") << 3;
}

void TstImagePicker::fileDialogAnswers()
{
    QFETCH(int, answer);
    ImagePicker picker;
    // Connected before the pick starts, because the signal is expected during the pickImage call
    // itself: the count is checked next without waiting.
    QSignalSpy requested(&picker, &ImagePicker::fileDialogRequested);
    auto out = collect(picker.pickImage({1024, 1024, 85}));
    QCOMPARE(requested.size(), 1);
    const QStringList filters = requested.at(0).at(0).toStringList();
    QCOMPARE(filters.size(), 1);
    QVERIFY(filters.constFirst().contains(u"*.png"_s));
    QVERIFY(filters.constFirst().contains(u"*.jpg"_s));
    QVERIFY(requested.at(0).at(1).toUrl().isLocalFile());
    // The pick has to stay pending until the dialog's answer comes through fileChosen or
    // fileDialogCancelled.
    QVERIFY(!out->done());

    switch (answer) {
    case 0:
        picker.fileDialogCancelled();
        break;
    case 1:
        picker.fileChosen(QUrl::fromLocalFile(writeImage(m_sources.path(), u"chosen.png"_s, QSize(3000, 2000))));
        break;
    case 2:
        picker.fileChosen(QUrl::fromLocalFile(writeFile(m_sources.path(), u"chosen.txt"_s, "text")));
        break;
    case 3:
        picker.fileChosen(QUrl(u"https://example.com/a.png"_s));
        break;
    }
    QTRY_VERIFY(out->done());
    // Relies on the numbering of the answers: 2 and 3 are the ones that must end in an error.
    if (answer >= 2) {
        QVERIFY(out->error);
        return;
    }
    QVERIFY(!out->error);
    // Cancelling is a normal outcome: the task finishes without an error and its value is an empty
    // optional.
    if (answer == 0) {
        QVERIFY(!out->value->has_value());
        return;
    }
    // The first star takes the task's result, the second the path inside it.
    QCOMPARE(QImageReader(**out->value).size(), QSize(1024, 683));
}

void TstImagePicker::pickerGoneWhileDialogOpen()
{
    // Held by pointer so that it can be destroyed while the pick still waits. The waiting task
    // must then finish as if cancelled, or its caller would hang.
    auto picker = std::make_unique<ImagePicker>();
    auto out = collect(picker->pickImage({1024, 1024, 85}));
    picker.reset();
    QTRY_VERIFY(out->done());
    QVERIFY(!out->error);
    QVERIFY(!out->value->has_value());
}

// A small file declaring 5600×5600 pixels: the window keeps running while it
// is decoded and scaled, and the copy comes out at the limits.
void TstImagePicker::hugePictureDecodedOffTheWindow()
{
    const QString path = m_sources.filePath(u"huge.png"_s);
    {
        // One byte per pixel, about 31 MB decoded, while the even grey packs to well under the 1
        // MB checked below.
        QImage huge(5600, 5600, QImage::Format_Grayscale8);
        huge.fill(200);
        QVERIFY(huge.save(path));
    }
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    ImagePicker picker;
    auto out = collect(picker.pickImage({1024, 1024, 85}));
    picker.fileChosen(QUrl::fromLocalFile(path));
    // A turn of the window's event loop comes while the copy is being made.
    bool turnDuringCopy = false;
    // A zero timer fires on the next turn of the event loop. Were the copy made inside fileChosen,
    // the task would already be done here and the flag would stay false.
    QTimer::singleShot(0, &picker, [&] { turnDuringCopy = !out->done(); });
    // Decoding this many pixels can outlast the macro's usual five seconds on a slow build.
    QTRY_VERIFY_WITH_TIMEOUT(out->done(), 60000);
    QVERIFY(turnDuringCopy);
    QVERIFY(!out->error);
    QVERIFY(out->value->has_value());
    QCOMPARE(QImageReader(**out->value).size(), QSize(1024, 1024));
}

void TstImagePicker::vectorPicturesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("SVG") << u"drawing.svg"_s;
    QTest::addRow("SVG named as PNG") << u"drawing.png"_s;
}

// An SVG can pull another local file into the picture; only raster pictures
// are taken, as the file dialog's filter says.
void TstImagePicker::vectorPicturesRefused()
{
    QFETCH(QString, name);
    // The linked picture really exists, so a refusal cannot be put down to a broken link.
    const QString secret = writeImage(m_sources.path(), u"private.png"_s, QSize(50, 50));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"200\" height=\"200\"><image width=\"200\" height=\"200\" xlink:href=\""
                           + QUrl::fromLocalFile(secret).toEncoded() + "\"/></svg>";
    const QString path = writeFile(m_sources.path(), name, svg);
    const QStringList before = QDir(AppPaths::temporaryDir()).entryList(QDir::Files);
    QVERIFY_THROWS_EXCEPTION(AppError, ImagePicker::scaledCopy(path, {1024, 1024, 85}));
    QCOMPARE(QDir(AppPaths::temporaryDir()).entryList(QDir::Files), before);

    // The same file is now given as the dialog's answer, since a user can reach it despite the
    // name filter.
    ImagePicker picker;
    QSignalSpy requested(&picker, &ImagePicker::fileDialogRequested);
    auto out = collect(picker.pickImage({1024, 1024, 85}));
    QCOMPARE(requested.size(), 1);
    const QString filter = requested.at(0).at(0).toStringList().constFirst();
    QVERIFY2(!filter.contains(u"svg"_s, Qt::CaseInsensitive), qPrintable(filter));
    picker.fileChosen(QUrl::fromLocalFile(path));
    QTRY_VERIFY(out->done());
    QVERIFY(out->error);
}

QTEST_MAIN(TstImagePicker)
#include "tst_image_picker.moc"
