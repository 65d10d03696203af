#include "support/TempAppDirs.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The root window renders its Chinese title text with a real CJK font: the
// glyphs cover many distinct pixels, where missing glyphs would draw a few
// hollow boxes at most.
class TstGrabSmoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rootWindowRendersChineseText()
    {
        TempAppDirs dirs;
        QTemporaryDir out;
        const QString png = out.filePath(u"root.png"_s);
        QProcess grab;
        grab.setProcessChannelMode(QProcess::ForwardedChannels);
        grab.start(QStringLiteral(HEYIN_GRAB_BIN), {u"--size"_s, u"800x600"_s, png});
        QVERIFY(grab.waitForFinished(60000));
        QCOMPARE(grab.exitCode(), 0);
        QImage image(png);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(800, 600));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 200)
                    ++inked;
        QVERIFY2(inked > 300, qPrintable(QString::number(inked)));
    }
};

QTEST_MAIN(TstGrabSmoke)
#include "tst_grab_smoke.moc"
