// The full-screen picture page on the stand-in: saving into the photo album of
// a sandboxed HOME (through the saver, or the manual download), its failures,
// and the swipe that closes it.
#include "base/AppPaths.h"
#include "service/share/GallerySaver.h"
#include "support/FailOnWarnings.h"
#include "support/PageRig.h"
#include "vm/episode/ImagePreviewViewModel.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QJsonDocument>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// Rows run against one rig started once. init() brings the app home, empties the album and forgets
// the page; a test then calls openPreview(), which fills m_page, and only after that can named()
// find buttons on it. Tests that save judge the outcome from outside, by toast text, album files
// and what remains in the temporary folder.
class TstImagePreviewPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void savesIntoTheAlbum_data();
    void savesIntoTheAlbum();
    void failedDownloads_data();
    void failedDownloads();
    void withoutAddress();
    void closingWhileSaving();
    void closeSpeedRule_data();
    void closeSpeedRule();
    void verticalSwipe_data();
    void verticalSwipe();
    void zoomBounds();
    void firstOpeningFitsThePicture();
    void grabs();

private:
    QQuickItem *openPreview(const QVariantMap &argument);
    QQuickItem *named(const QString &name) const;
    QString album() const;
    QStringList tempLeftovers() const;

    // Started in initTestCase(), which Qt Test runs before the data functions, so
    // failedDownloads_data() can already build addresses from the server's port.
    PageRig m_rig;
    // Null from init() until openPreview() succeeds; named() searches below it.
    QQuickItem *m_page = nullptr;
};

void TstImagePreviewPage::initTestCase()
{
    QVERIFY(m_rig.start());
}

// Runs before each data row, not just each function. The "exactly one file" and "no file" checks
// depend on the album being emptied here.
void TstImagePreviewPage::init()
{
    failOnAnyWarning();
    QVERIFY(m_rig.home());
    // Deletes whatever the Pictures location resolves to, so HOME must already point into the
    // sandbox. A folder that does not exist yet counts as success, which covers the first row.
    QDir(album()).removeRecursively();
    m_page = nullptr;
}

void TstImagePreviewPage::cleanupTestCase()
{
    m_rig.stop();
}

QString TstImagePreviewPage::album() const
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + u"/禾音"_s;
}

// Lists files and folders alike, so an unfinished download and a work folder both show up. Hidden
// entries are not included, and a missing temporary folder reads as empty.
QStringList TstImagePreviewPage::tempLeftovers() const
{
    return QDir(AppPaths::temporaryDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Keeps the page for named() and also returns it, so that a caller can stop with QVERIFY when the
// page did not open.
QQuickItem *TstImagePreviewPage::openPreview(const QVariantMap &argument)
{
    m_page = m_rig.open(u"/images/preview"_s, argument);
    return m_page;
}

// Looks at visible items only, so null can mean hidden as well as absent. With several matches the
// first one wins.
QQuickItem *TstImagePreviewPage::named(const QString &name) const
{
    const QList<QQuickItem *> found = PageRig::visibleItems(m_page, name);
    return found.isEmpty() ? nullptr : found.constFirst();
}

void TstImagePreviewPage::savesIntoTheAlbum_data()
{
    QTest::addColumn<QString>("path");
    // The first row keeps the file name of the address, the second gets "image_", digits and
    // ".png". The dot is escaped so that it matches only a dot.
    QTest::addColumn<QString>("stored"); // a pattern
    QTest::addRow("address with an image ending: the saver itself")
        << u"/media/image/picture-01.png"_s << u"^picture-01\\.png$"_s;
    QTest::addRow("address without ending: the manual download")
        << u"/static/pic?id=1"_s << u"^image_\\d+\\.png$"_s;
}

// Also checks how the route argument is read: "text" becomes the picture address and "id" the hero
// tag.
void TstImagePreviewPage::savesIntoTheAlbum()
{
    QFETCH(QString, path);
    QFETCH(QString, stored);
    const QString address = m_rig.server.url(path).toString();
    QVERIFY(openPreview({{u"text"_s, address}, {u"id"_s, u"hero-1"_s}}));
    auto *vm = PageRig::child<ImagePreviewViewModel>(m_page);
    QCOMPARE(vm->imageUrl(), address);
    QCOMPARE(vm->heroTag(), u"hero-1"_s);
    // Has to exist before the click, or an early toast would go unrecorded.
    ToastSpy toasts;
    m_rig.click(named(u"saveButton"_s));
    QTRY_COMPARE(toasts.texts(), QStringList{u"图片已保存到相册"_s});
    // Waited for separately from the toast, so the test does not depend on which of the two comes
    // first.
    QTRY_VERIFY(!vm->saving());

    const QStringList files = QDir(album()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(stored).match(files.constFirst()).hasMatch(), qPrintable(files.constFirst()));
    // format() is empty when the content cannot be read as a picture, so an error page stored
    // under a .png name would not pass.
    QCOMPARE(QImageReader(album() + u'/' + files.constFirst()).format(), QByteArray("png"));
    // No "image_*.jpg" or fetch folder left behind.
    QTRY_COMPARE(tempLeftovers(), QStringList());
}

void TstImagePreviewPage::failedDownloads_data()
{
    QTest::addColumn<QString>("address");
    QTest::addRow("404") << m_rig.server.url(u"/media/image/no-such-picture.png"_s).toString();
    QTest::addRow("404 without ending") << m_rig.server.url(u"/static/pic?id=77"_s).toString();
    // The address as text ends in ".png" although its path ends in ".html". The request succeeds,
    // and it is the content that has to be refused.
    QTest::addRow("not a picture") << m_rig.server.url(u"/web/about.html?x=.png"_s).toString();
    // Nothing normally listens on port 1 of the loopback address, so this row fails while
    // connecting and never gets an HTTP status.
    QTest::addRow("connection refused") << u"http://127.0.0.1:1/picture.png"_s;
}

// Whatever the cause, the user sees the same toast, can press the button again, and finds neither
// a file in the album nor remains in the temporary folder.
void TstImagePreviewPage::failedDownloads()
{
    QFETCH(QString, address);
    QVERIFY(openPreview({{u"text"_s, address}}));
    auto *vm = PageRig::child<ImagePreviewViewModel>(m_page);
    ToastSpy toasts;
    m_rig.click(named(u"saveButton"_s));
    QTRY_COMPARE(toasts.texts(), QStringList{u"图片保存失败"_s});
    QTRY_VERIFY(!vm->saving());
    QVERIFY(named(u"saveButton"_s)->isEnabled());
    QVERIFY(QDir(album()).entryList(QDir::Files).isEmpty());
    QTRY_COMPARE(tempLeftovers(), QStringList());
}

// Without "text" in the argument the save must end in a toast of its own and send nothing to the
// server.
void TstImagePreviewPage::withoutAddress()
{
    QVERIFY(openPreview({{u"id"_s, u"tag"_s}}));
    // What the home and the page asked for is in first: on a busy machine a
    // cover asked for before the tap reached the stand-in after it.
    qint64 since = m_rig.server.lastSequence();
    QElapsedTimer still;
    still.start();
    // Waits for 500 ms without a new request. Each new one moves the mark and restarts the clock:
    // with requests at 0, 300 and 700 ms the wait ends at about 1200 ms. Afterwards "since" is the
    // last request before the tap, so whatever follows it was caused by the tap.
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (const qint64 last = m_rig.server.lastSequence(); last != since) {
                since = last;
                still.restart();
            }
            return still.elapsed() >= 500;
        },
        slowBuildMs(10000)));
    ToastSpy toasts;
    m_rig.click(named(u"saveButton"_s));
    // Compared without waiting: the toast must be there by the time the click returns.
    QCOMPARE(toasts.texts(), QStringList{u"图片地址为空"_s});
    QVERIFY(!PageRig::child<ImagePreviewViewModel>(m_page)->saving());
    const QJsonArray heard = m_rig.server.requests(since);
    QVERIFY2(heard.isEmpty(), QJsonDocument(heard).toJson(QJsonDocument::Compact).constData());
}

void TstImagePreviewPage::closingWhileSaving()
{
    const QString path = u"/media/image/picture-02.png"_s;
    QVERIFY(openPreview({{u"text"_s, m_rig.server.url(path).toString()}}));
    auto *vm = PageRig::child<ImagePreviewViewModel>(m_page);
    // Holding the answer back for 1500 ms leaves time to see the busy state and close the page
    // before the save ends.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, path, 1500));
    ToastSpy toasts;
    m_rig.click(named(u"saveButton"_s));
    QVERIFY(vm->saving());
    QVERIFY(named(u"savingSpinner"_s));
    // From here on only the toast and the album are watched. The view model was found under the
    // page that is now closing, so it must not be used any more.
    m_rig.click(named(u"closeButton"_s));
    // The route is tested for null first because the condition is polled while the stack is
    // changing.
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/"_s);
    // The save finishes on its own; its toast still shows.
    QTRY_COMPARE(toasts.texts(), QStringList{u"图片已保存到相册"_s});
    QCOMPARE(QDir(album()).entryList(QDir::Files), QStringList{u"picture-02.png"_s});
}

// The direction does not matter and the limit itself does not close: 100.5 closes, 100.0 stays,
// and -450 closes just as 450 does.
void TstImagePreviewPage::closeSpeedRule_data()
{
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("closes");
    QTest::addRow("fast down") << 450.0 << true;
    QTest::addRow("fast up") << -450.0 << true;
    QTest::addRow("just over") << 100.5 << true;
    QTest::addRow("exactly 100") << 100.0 << false;
    QTest::addRow("slow up") << -60.0 << false;
    QTest::addRow("still") << 0.0 << false;
}

void TstImagePreviewPage::closeSpeedRule()
{
    QFETCH(double, velocity);
    QFETCH(bool, closes);
    QCOMPARE(ImagePreviewViewModel::closesOnRelease(velocity), closes);
}

void TstImagePreviewPage::verticalSwipe_data()
{
    QTest::addColumn<int>("step");    // points per move
    QTest::addColumn<int>("delayMs"); // between moves
    QTest::addColumn<bool>("closes");
    // 25 points every 16 ms is about 1560 points per second, far above the limit of 100 that
    // closeSpeedRule() checks.
    QTest::addRow("fast down") << 25 << 16 << true;
    QTest::addRow("fast up") << -25 << 16 << true;
    QTest::addRow("slow down") << 2 << 40 << false;  // 50 points per second
    QTest::addRow("slow up") << -3 << 40 << false;   // 75 points per second
}

void TstImagePreviewPage::verticalSwipe()
{
    QFETCH(int, step);
    QFETCH(int, delayMs);
    QFETCH(bool, closes);
    QVERIFY(openPreview({{u"text"_s, m_rig.server.url(u"/media/image/picture-01.png"_s).toString()}}));
    QQuickItem *photo = PageRig::child<QQuickItem>(m_page, u"photo"_s);
    QTRY_COMPARE(photo->property("status").toInt(), 1); // Image.Ready
    QWindow *window = m_rig.window();
    // From a quarter of the height, towards the far side, staying inside the window.
    const QPoint start(window->width() / 2, step > 0 ? window->height() / 4 : window->height() * 3 / 4);
    // The delay is spent before each event is sent, so the same value on press, moves and release
    // sets the speed of the gesture.
    QTest::mousePress(window, Qt::LeftButton, {}, start, delayMs);
    QPoint at = start;
    // At most 40 moves, and never more than half the window height in total. In a window 800 high,
    // step 25 gives 400 / 25 = 16 moves, from 200 down to 600; step 2 would allow 200 moves and is
    // cut to 40, a path of 80 points.
    const int moves = std::min(40, (window->height() / 2) / std::abs(step));
    for (int i = 0; i < moves; ++i) {
        at += QPoint(0, step);
        QTest::mouseMove(window, at, delayMs);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at, delayMs);
    if (closes) {
        QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/"_s);
    } else {
        // The close would come from the release itself: once the stack is
        // settled, the page is still on top.
        QVERIFY(m_rig.settled());
        QCOMPARE(m_rig.currentRoute()->location(), u"/images/preview"_s);
    }
}

// The scale is held between fitScale and four times coverScale. With fit 0.5 and cover 0.8, asking
// for 0.17 gives 0.5 and asking for 32 gives 3.2.
void TstImagePreviewPage::zoomBounds()
{
    QVERIFY(openPreview({{u"text"_s, m_rig.server.url(u"/media/image/picture-01.png"_s).toString()}}));
    QQuickItem *photo = PageRig::child<QQuickItem>(m_page, u"photo"_s);
    QQuickItem *viewport = PageRig::child<QQuickItem>(m_page, u"photoViewport"_s);
    QTRY_COMPARE(photo->property("status").toInt(), 1);
    const double fit = viewport->property("fitScale").toDouble();
    const double cover = viewport->property("coverScale").toDouble();
    QCOMPARE(photo->scale(), fit);
    // Fitted: the whole picture within the viewport.
    QVERIFY(photo->width() * fit <= viewport->width() + 0.5);
    QVERIFY(photo->height() * fit <= viewport->height() + 0.5);
    // Set on the item directly, without a gesture, and read back at once: the limit must take
    // effect as part of the change.
    photo->setScale(fit / 3);
    QCOMPARE(photo->scale(), fit);
    photo->setScale(cover * 40);
    QCOMPARE(photo->scale(), 4 * cover);
}

// A picture no page has loaded yet comes from the network: once it shows it
// is fitted and centred, and the close swipe is on.
void TstImagePreviewPage::firstOpeningFitsThePicture()
{
    // The extra query makes this a different address from the one the other tests load, so a
    // picture cached under that address cannot answer for it.
    const QString address = m_rig.server.url(u"/media/image/picture-01.png?first=1"_s).toString();
    QVERIFY(openPreview({{u"text"_s, address}}));
    QQuickItem *photo = PageRig::child<QQuickItem>(m_page, u"photo"_s);
    QQuickItem *viewport = PageRig::child<QQuickItem>(m_page, u"photoViewport"_s);
    QTRY_COMPARE(photo->property("status").toInt(), 1);
    // Ready alone is not enough for the sums below; the item must also have taken a real size.
    QTRY_VERIFY(photo->width() > 1 && photo->height() > 1);
    // Position and width are unscaled values, so the centre is x plus half the width. A picture
    // 1000 wide in a viewport 390 wide must sit at x = 195 - 500 = -305. Half a point of rounding
    // is allowed.
    const auto fitted = [&] {
        const double fit = viewport->property("fitScale").toDouble();
        return qFuzzyCompare(photo->scale(), fit)
            && std::abs(photo->x() + photo->width() / 2 - viewport->width() / 2) < 0.5
            && std::abs(photo->y() + photo->height() / 2 - viewport->height() / 2) < 0.5;
    };
    QTRY_VERIFY2(fitted(), qPrintable(u"scale %1 fit %2 x %3 y %4"_s.arg(photo->scale())
                                          .arg(viewport->property("fitScale").toDouble())
                                          .arg(photo->x())
                                          .arg(photo->y())));
    QVERIFY(!viewport->property("zoomed").toBool());
    QVERIFY(PageRig::child<QObject>(m_page, u"swipeHandler"_s)->property("enabled").toBool());
    QVERIFY(m_rig.grab(u"image_preview_first_open_390"_s));
}

void TstImagePreviewPage::grabs()
{
    QVERIFY(openPreview({{u"text"_s, m_rig.server.url(u"/media/image/picture-01.png"_s).toString()}}));
    QQuickItem *photo = PageRig::child<QQuickItem>(m_page, u"photo"_s);
    QTRY_COMPARE(photo->property("status").toInt(), 1);
    QVERIFY(m_rig.grab(u"image_preview_390"_s));
    QVERIFY(m_rig.grab(u"image_preview_1280"_s, 1280, 800));
    // Goes home before the same route is opened again without an address. "photo" belongs to the
    // earlier page and is not used after this.
    QVERIFY(m_rig.home());
    QVERIFY(openPreview({}));
    QVERIFY(m_rig.grab(u"image_preview_empty_390"_s));
}

QTEST_MAIN(TstImagePreviewPage)
#include "tst_image_preview_page.moc"
