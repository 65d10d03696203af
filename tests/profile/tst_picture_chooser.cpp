// The picture chooser in the app window: what it closes with for each answer
// of the picker, closing without picking, and the desktop file dialog path.
#include "base/AppError.h"
#include "base/AppPaths.h"
#include "support/FailOnWarnings.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"
#include "ui/Icons.h"
#include "ui/ImagePicker.h"
#include "ui/SnackBarHost.h"
#include "vm/common/CarmeGalleryViewModel.h"

#include <QFont>
#include <QImageReader>
#include <QRegularExpression>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Answers every pick as told, without any dialog.
class PickerDouble : public ImagePicker
{
public:
    // Path finishes with a fixed path, Nothing with an empty optional as after a cancel, and Raise
    // with an AppError.
    enum Answer { Path, Nothing, Raise };
    // Static, because the factory makes the picker and the test holds no pointer to it. init()
    // does not reset this, so a test that lets a pick start sets it beforehand.
    static inline Answer answer = Nothing;
    static inline int calls = 0;

    QCoro::Task<std::optional<QString>> pickImage(ImagePickOptions options) override
    {
        // Counted before the answer is chosen, so a pick that raises is counted too.
        ++calls;
        lastOptions = options;
        // The co_return statements make this function a coroutine, so the exception is kept in the
        // task and reaches whoever awaits it, not the code that calls pickImage.
        const Answer given = answer;
        if (given == Raise)
            throw AppError(u"无法读取图片"_s);
        if (given == Nothing)
            co_return std::nullopt;
        co_return u"/picked/copy.jpg"_s;
    }
    static inline ImagePickOptions lastOptions{};
};

} // namespace

class TstPictureChooser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void closesWithThePickerAnswer_data();
    void closesWithThePickerAnswer();
    void closingWithoutPicking_data();
    void closingWithoutPicking();
    void tapWhileClosingStartsNoPick();
    void resultMapsReadByCallers_data();
    void resultMapsReadByCallers();
    void libraryPickerThroughFileDialog();
    void startsInThePicturesFolder();
    void fileDialogWhollyChinese_data();
    void fileDialogWhollyChinese();
    void fileDialogScrollsWithTheWheel_data();
    void fileDialogScrollsWithTheWheel();
    void grabs();

private:
    // Hands the chooser's pending result out through `out` and returns its panel, or null when it
    // does not appear in time.
    QQuickItem *openChooser(std::shared_ptr<Collected<QVariant>> *out);
    QQuickItem *entry(QQuickItem *chooser, const QString &name);
    // Taps "选择图片" with the library picker: its file dialog, once shown.
    QObject *openFileDialog(QQuickItem *chooser);
    QQuickItem *fileRow(const QString &name);

    // One window serves the whole run, so a test that resizes it has to put 390×844 back.
    PageRig m_rig;
};

void TstPictureChooser::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstPictureChooser::init()
{
    failOnAnyWarning();
    // Set before a chooser is opened, so that its picker is the double. Tests of the real file
    // dialog replace this with an empty factory.
    ImagePicker::setFactory([] { return new PickerDouble; });
    PickerDouble::calls = 0;
    // A message left from the test before would upset the checks that no snack bar is showing.
    SnackBarHost::instance().dismiss();
    QVERIFY(m_rig.home());
}

void TstPictureChooser::cleanup()
{
    ImagePicker::setFactory({});
}

void TstPictureChooser::cleanupTestCase()
{
    m_rig.stop();
}

namespace {
// Shown and done with its opening fade.
bool fullyShown(QQuickItem *item)
{
    // An item's own opacity stays 1 while a parent fades, so the whole chain of parents is
    // checked. For a null item the loop does not run and the answer is false, which lets callers
    // pass a failed lookup.
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        if (!p->isVisible() || p->opacity() < 1)
            return false;
    }
    return item != nullptr;
}
} // namespace

QQuickItem *TstPictureChooser::openChooser(std::shared_ptr<Collected<QVariant>> *out)
{
    *out = collect(CarmeGalleryViewModel::show());
    QQuickItem *chooser = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        // Looked up afresh on each try, since the panel may not exist yet when the wait starts.
        // The height check passes over a panel that has not been laid out.
        const auto found = PageRig::visibleItems(m_rig.window()->contentItem(), u"carmeGalleryDialog"_s);
        chooser = found.isEmpty() ? nullptr : found.constFirst();
        return chooser && chooser->height() > 0 && fullyShown(chooser);
    });
    // QVERIFY would return from this helper alone, so failure is reported as null and callers
    // verify the pointer themselves.
    return shown ? chooser : nullptr;
}

QQuickItem *TstPictureChooser::entry(QQuickItem *chooser, const QString &name)
{
    const auto found = PageRig::visibleItems(chooser, name);
    return found.isEmpty() ? nullptr : found.constFirst();
}

QObject *TstPictureChooser::openFileDialog(QQuickItem *chooser)
{
    m_rig.click(entry(chooser, u"galleryEntry"_s));
    QObject *dialog = nullptr;
    // "opened" turns true once the dialog's opening transition is over, so a returned dialog is
    // ready for clicks.
    const bool shown = QTest::qWaitFor([&] {
        const QList<QObject *> children = chooser->findChildren<QObject *>(u"pictureFileDialog"_s);
        dialog = children.isEmpty() ? nullptr : children.constFirst();
        return dialog && dialog->property("opened").toBool();
    });
    return shown ? dialog : nullptr;
}

// The dialog's row of the file or folder `name`, once built.
QQuickItem *TstPictureChooser::fileRow(const QString &name)
{
    // Stays null if no such row appears before the wait ends; that is why the wait's own result
    // can be dropped.
    QQuickItem *found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QQuickItem *row : PageRig::visibleItems(m_rig.window()->contentItem(), u"pictureFileRow"_s)) {
            if (row->property("name").toString() == name)
                found = row;
        }
        return found != nullptr;
    });
    return found;
}

void TstPictureChooser::closesWithThePickerAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("snackBar");
    // Expected values are whole results: a map with the path under "cameraBackData", or an invalid
    // variant.
    QTest::addRow("a picture") << int(PickerDouble::Path)
                               << QVariant(QVariantMap{{u"cameraBackData"_s, u"/picked/copy.jpg"_s}}) << QString();
    QTest::addRow("cancelled") << int(PickerDouble::Nothing) << QVariant() << QString();
    // An error closes the chooser with the same invalid result as a cancel; the snack bar tells
    // them apart. Its text is a prefix followed by the message PickerDouble throws.
    QTest::addRow("picker error") << int(PickerDouble::Raise) << QVariant() << u"图片选择失败: 无法读取图片"_s;
}

void TstPictureChooser::closesWithThePickerAnswer()
{
    QFETCH(int, answer);
    QFETCH(QVariant, expected);
    QFETCH(QString, snackBar);
    PickerDouble::answer = PickerDouble::Answer(answer);
    std::shared_ptr<Collected<QVariant>> out;
    QQuickItem *chooser = openChooser(&out);
    QVERIFY(chooser);
    // Opening the chooser must not settle its result; the tap below does.
    QVERIFY(!out->done());

    m_rig.click(entry(chooser, u"galleryEntry"_s));
    QTRY_VERIFY(out->done());
    QCOMPARE(PickerDouble::calls, 1);
    // The limits the chooser asks for, read from what the double was given, as it makes no copy
    // itself.
    QCOMPARE(PickerDouble::lastOptions.maxWidth, 1024);
    QCOMPARE(PickerDouble::lastOptions.maxHeight, 1024);
    QCOMPARE(PickerDouble::lastOptions.quality, 85);
    QCOMPARE(*out->value, expected);
    // By the time the caller has its result, the chooser must be gone from the navigator's
    // overlays.
    QCOMPARE(NavigateUtils::instance().navigator()->topOverlay(), nullptr);
    if (snackBar.isEmpty()) {
        QVERIFY(!SnackBarHost::instance().showing());
    } else {
        QVERIFY(SnackBarHost::instance().showing());
        QCOMPARE(SnackBarHost::instance().text(), snackBar);
    }
}

void TstPictureChooser::closingWithoutPicking_data()
{
    QTest::addColumn<bool>("outside");
    QTest::addRow("取消") << false;
    QTest::addRow("a tap beside the panel") << true;
}

void TstPictureChooser::closingWithoutPicking()
{
    QFETCH(bool, outside);
    // The double would deliver a path if asked, so a pick started by mistake shows up as a valid
    // result as well as in the call count.
    PickerDouble::answer = PickerDouble::Path;
    std::shared_ptr<Collected<QVariant>> out;
    QQuickItem *chooser = openChooser(&out);
    QVERIFY(chooser);
    // Half the width across and 60 px from the top, which is above the panel.
    if (outside)
        QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, QPoint(m_rig.window()->width() / 2, 60));
    else
        m_rig.click(entry(chooser, u"cancelEntry"_s));
    QTRY_VERIFY(out->done());
    QVERIFY(!out->value->isValid());
    QCOMPARE(PickerDouble::calls, 0);
    QVERIFY(!SnackBarHost::instance().showing());
}

// "选择图片" tapped while the panel fades out after "取消": the chooser has
// already closed with nothing, so no pick may start (its answer would be lost).
// Checked right after the close, before any event runs, so the panel is
// certainly still there.
void TstPictureChooser::tapWhileClosingStartsNoPick()
{
    PickerDouble::answer = PickerDouble::Path;
    std::shared_ptr<Collected<QVariant>> out;
    QQuickItem *chooser = openChooser(&out);
    QVERIFY(chooser);
    auto *vm = PageRig::child<CarmeGalleryViewModel>(chooser);
    QVERIFY(vm);
    // A guarded pointer, because closing destroys the panel: it turns null instead of dangling.
    QPointer<QQuickItem> gallery = entry(chooser, u"galleryEntry"_s);
    QVERIFY(gallery && gallery->isEnabled());
    // Called directly and not by a click, so that no events run between the close and the checks
    // below.
    vm->cancel();
    QVERIFY(gallery);
    QVERIFY(!gallery->isEnabled());
    // Goes past the disabled entry to test the view model's own guard: it has to refuse even when
    // asked directly.
    vm->selectFromGallery();
    QVERIFY(!vm->picking());
    QTRY_VERIFY(out->done());
    QVERIFY(!out->value->isValid());
    // Waits for the fade to end before the calls are counted, so a pick that started late would
    // still be noticed.
    QTRY_VERIFY(PageRig::visibleItems(m_rig.window()->contentItem(), u"carmeGalleryDialog"_s).isEmpty());
    QCOMPARE(PickerDouble::calls, 0);
}

void TstPictureChooser::resultMapsReadByCallers_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("path");
    QTest::addRow("map with a path") << QVariant(QVariantMap{{u"cameraBackData"_s, u"/a/b.jpg"_s}}) << u"/a/b.jpg"_s;
    QTest::addRow("nothing") << QVariant() << QString();
    QTest::addRow("empty path") << QVariant(QVariantMap{{u"cameraBackData"_s, QString()}}) << QString();
    QTest::addRow("other key") << QVariant(QVariantMap{{u"data"_s, u"/a/b.jpg"_s}}) << QString();
    QTest::addRow("bare text") << QVariant(u"/a/b.jpg"_s) << QString();
    // A QVariant would readily turn 3 into the text "3", so the value's type has to be checked
    // before it is taken as a path.
    QTest::addRow("number under the key") << QVariant(QVariantMap{{u"cameraBackData"_s, 3}}) << QString();
}

void TstPictureChooser::resultMapsReadByCallers()
{
    QFETCH(QVariant, result);
    QFETCH(QString, path);
    // value_or makes a missing path and an empty one look alike, so these rows do not fix which of
    // the two pickedPath returns.
    QCOMPARE(CarmeGalleryViewModel::pickedPath(result).value_or(QString()), path);
}

void TstPictureChooser::libraryPickerThroughFileDialog()
{
    // Replaces the double set in init(). It has to happen before the chooser opens to have an
    // effect on its picker.
    ImagePicker::setFactory({});
    QTemporaryDir sources;
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    const QString original = sources.filePath(u"holiday.png"_s);
    QVERIFY(big.save(original));

    std::shared_ptr<Collected<QVariant>> out;
    QQuickItem *chooser = openChooser(&out);
    QVERIFY(chooser);
    auto *vm = PageRig::child<CarmeGalleryViewModel>(chooser);
    QVERIFY(vm);
    // Listens to the picker this chooser holds, and is connected before the tap that triggers the
    // request.
    QSignalSpy requested(vm->picker(), &ImagePicker::fileDialogRequested);
    m_rig.click(entry(chooser, u"galleryEntry"_s));
    QTRY_COMPARE(requested.size(), 1);
    QVERIFY(vm->picking());
    QVERIFY(vm->isGallery());
    QVERIFY(!vm->isCamera());
    // Asking again while the dialog is up does nothing.
    vm->selectFromGallery();
    QCOMPARE(requested.size(), 1);

    // The listener picks the file in the file dialog and opens it.
    QObject *dialog = nullptr;
    // The lambda gives null until the dialog is both found and opened, so the assignment doubles
    // as the wait's condition.
    QTRY_VERIFY((dialog = [&]() -> QObject * {
        const QList<QObject *> found = chooser->findChildren<QObject *>(u"pictureFileDialog"_s);
        return found.isEmpty() || !found.constFirst()->property("opened").toBool() ? nullptr : found.constFirst();
    }()));
    // The starting folder is checked before the test moves the dialog to its own folder, which
    // holds a known file.
    QCOMPARE(dialog->property("currentFolder").toUrl(), ImagePicker::startFolder());
    QVERIFY(dialog->setProperty("currentFolder", QUrl::fromLocalFile(sources.path())));
    QQuickItem *row = fileRow(u"holiday.png"_s);
    QVERIFY(row);
    // Nothing is selected yet, so the open button must be disabled; the click on the row is what
    // sets selectedFile.
    QVERIFY(!PageRig::visibleItem(m_rig.window()->contentItem(), u"pictureFileOpen"_s)->isEnabled());
    m_rig.click(row);
    QTRY_COMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(original));
    m_rig.click(PageRig::visibleItem(m_rig.window()->contentItem(), u"pictureFileOpen"_s));
    QTRY_VERIFY(out->done());
    const std::optional<QString> path = CarmeGalleryViewModel::pickedPath(*out->value);
    QVERIFY(path);
    // The chooser passes on the scaled copy and not the listener's file: 3000×2000 limited to 1024
    // gives 1024×683.
    QVERIFY(*path != original);
    QCOMPARE(QFileInfo(*path).absolutePath(), AppPaths::temporaryDir());
    QImageReader reader(*path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(1024, 683));
}

// A home without a Pictures folder yet: the file dialog still opens in the
// user's Pictures folder (made for it), not in the bare home folder.
void TstPictureChooser::startsInThePicturesFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Puts HOME back on every way out, including the early return of a failed QVERIFY.
    const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Makes sure the Pictures path follows the changed HOME; otherwise the test would be looking
    // at the real user's folder.
    QVERIFY(pictures.startsWith(home.path()));
    QVERIFY(!QDir(pictures).exists());

    // The call itself is expected to create the folder: it is absent just before and present just
    // after.
    const QUrl start = ImagePicker::startFolder();
    QCOMPARE(start, QUrl::fromLocalFile(pictures));
    QVERIFY(QDir(pictures).exists());
    QVERIFY(start != QUrl::fromLocalFile(home.path()));
}

void TstPictureChooser::fileDialogWhollyChinese_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addRow("390") << 390 << 844;
    QTest::addRow("1280") << 1280 << 800;
}

namespace {
// A listener's home of the test's own, HOME pointing at it while it lives.
class TempHome
{
public:
    // The old value is saved in the initializer list, before the body overwrites HOME.
    TempHome() : m_old(qgetenv("HOME")) { qputenv("HOME", m_dir.path().toLocal8Bit()); }
    // Members are destroyed after this body, so HOME points back to the old home before the
    // temporary folder is removed.
    ~TempHome() { qputenv("HOME", m_old); }
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};
} // namespace

// The file dialog at a phone's width and a desktop's: every word, size and
// date it draws is Chinese (file names aside), it opens in the Pictures
// folder of the listener's home, its two lines per row do not overlap, and
// "取消" closes the chooser without a picture.
void TstPictureChooser::fileDialogWhollyChinese()
{
    QFETCH(int, width);
    QFETCH(int, height);
    ImagePicker::setFactory({});
    const TempHome home;
    QVERIFY(home.isValid());
    // Later tests count on the phone size, so it comes back even when a check fails halfway.
    const auto restore = qScopeGuard([&] { m_rig.window()->resize(390, 844); });
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Checked before anything is written, so the pictures land in the temporary home.
    QVERIFY(pictures.startsWith(home.path()));
    QVERIFY(QDir().mkpath(pictures + u"/旅行"_s));
    // Names the listener gave are exempt from the Chinese-only check below, so they are collected
    // as the files are made.
    QStringList names{u"旅行"_s};
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    for (int i = 1; i <= 30; ++i) {
        // Two digits with a leading zero, so 1 becomes "01" and the names sort in number order.
        const QString name = u"holiday-photo-%1.png"_s.arg(i, 2, 10, QChar(u'0'));
        QVERIFY(small.save(pictures + u'/' + name));
        names << name;
    }

    m_rig.window()->resize(width, height);
    QTRY_COMPARE(m_rig.window()->contentItem()->width(), qreal(width));
    std::shared_ptr<Collected<QVariant>> out;
    QQuickItem *chooser = openChooser(&out);
    QVERIFY(chooser);
    QObject *dialog = openFileDialog(chooser);
    QVERIFY(dialog);
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(pictures));
    QVERIFY(fileRow(u"旅行"_s));
    QVERIFY(fileRow(u"holiday-photo-01.png"_s));
    // The heading shows the folder's Chinese name, although the folder on disk may be called
    // something else.
    QCOMPARE(PageRig::visibleItem(m_rig.window()->contentItem(), u"pictureFileDialogFolder"_s)->property("text").toString(),
             u"图片"_s);
    QVERIFY(m_rig.grab(u"picture_file_dialog_%1"_s.arg(width), width, height));
    // The size is set again after the grab, so the positions below are measured at the width under
    // test.
    m_rig.window()->resize(width, height);
    QTRY_COMPARE(m_rig.window()->contentItem()->width(), qreal(width));
    QTest::qWait(50);

    // Every text the dialog draws.
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    QVERIFY(content);
    QList<QQuickItem *> texts;
    // A std::function, because the lambda calls itself. Hidden items are skipped with everything
    // below them, since they are not drawn.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->inherits("QQuickText"))
            texts << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(content);
    // Guards the loop below, which would pass without checking anything if the walk found no
    // texts.
    QVERIFY(texts.size() > 10);
    const QRegularExpression latin(u"[A-Za-z]"_s);
    const QString iconFamily = Icons::instance().family();
    for (QQuickItem *text : std::as_const(texts)) {
        const QString said = text->property("text").toString();
        const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        // Scene coordinates, so a text pushed out of the window at the narrow width is caught.
        // Half a pixel is allowed for rounding.
        QVERIFY2(box.left() >= 0 && box.right() <= width + 0.5, qPrintable(said));
        if (text->property("font").value<QFont>().family() == iconFamily || names.contains(said))
            continue; // a glyph of the icon font; a file's own name
        QVERIFY2(!said.contains(latin), qPrintable(said));
    }
    // A row's name and its size and date are two lines.
    QQuickItem *row = fileRow(u"holiday-photo-01.png"_s);
    QVERIFY(row);
    auto *name = PageRig::visibleItem(row, u"pictureFileName"_s);
    auto *detail = PageRig::visibleItem(row, u"pictureFileDetail"_s);
    QVERIFY(name && detail);
    // The bottom of the name must not lie below the top of the detail line, both measured in the
    // scene.
    QVERIFY(name->mapToScene(QPointF(0, name->height())).y() <= detail->mapToScene(QPointF(0, 0)).y());
    // The 8×8 pictures are small enough to be shown in bytes, and they were written moments ago,
    // hence "today".
    QVERIFY2(detail->property("text").toString().contains(u"字节 · 今天 "_s), qPrintable(detail->property("text").toString()));

    // The list scrolls: its end is reachable.
    QQuickItem *list = PageRig::visibleItem(m_rig.window()->contentItem(), u"pictureFileList"_s);
    QVERIFY(list);
    QVERIFY(list->property("contentHeight").toReal() > list->height());

    m_rig.click(PageRig::visibleItem(m_rig.window()->contentItem(), u"pictureFileCancel"_s));
    QTRY_VERIFY(out->done());
    QVERIFY(!out->value->isValid());
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void TstPictureChooser::fileDialogScrollsWithTheWheel_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addRow("picture chooser 390") << u"chooser"_s << 390 << 844;
    QTest::addRow("picture chooser 1280") << u"chooser"_s << 1280 << 800;
    QTest::addRow("scanner 390") << u"scanner"_s << 390 << 844;
    QTest::addRow("scanner 1280") << u"scanner"_s << 1280 << 800;
}

// Wheel notches over the file dialog's list move the list, a later row comes
// into view, and nothing under the dialog moves; from the picture chooser's
// sheet (a modal popup under the dialog) and from the scanner's "相册".
void TstPictureChooser::fileDialogScrollsWithTheWheel()
{
    QFETCH(QString, from);
    QFETCH(int, width);
    QFETCH(int, height);
    ImagePicker::setFactory({});
    const TempHome home;
    QVERIFY(home.isValid());
    const auto restore = qScopeGuard([&] { m_rig.window()->resize(390, 844); });
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(QDir().mkpath(pictures));
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    for (int i = 1; i <= 30; ++i)
        QVERIFY(small.save(pictures + u"/photo-%1.png"_s.arg(i, 2, 10, QChar(u'0'))));
    m_rig.window()->resize(width, height);
    QTRY_COMPARE(m_rig.window()->contentItem()->width(), qreal(width));

    // Stays null when the dialog comes from the scanner; the end of the test relies on that.
    std::shared_ptr<Collected<QVariant>> out;
    QObject *dialog = nullptr;
    if (from == u"chooser"_s) {
        QQuickItem *chooser = openChooser(&out);
        QVERIFY(chooser);
        dialog = openFileDialog(chooser);
    } else {
        QVERIFY(m_rig.open(u"/scan/qr"_s));
        QQuickItem *album = nullptr;
        QTRY_VERIFY((album = PageRig::visibleItem(m_rig.window()->contentItem(), u"albumTap"_s)) != nullptr);
        m_rig.click(album);
        // There is no chooser to search here, so the whole window is searched and the dialog that
        // is open is taken.
        QVERIFY(QTest::qWaitFor([&] {
            for (QObject *object : m_rig.window()->findChildren<QObject *>(u"pictureFileDialog"_s)) {
                if (object->property("opened").toBool())
                    dialog = object;
            }
            return dialog != nullptr;
        }));
    }
    QVERIFY(dialog);
    QVERIFY(fileRow(u"photo-01.png"_s));
    auto *list = qobject_cast<QQuickItem *>(PageRig::visibleItem(m_rig.window()->contentItem(), u"pictureFileList"_s));
    QVERIFY(list);
    // Leaves more than 300 px to scroll, so the 60 px asked for below cannot be stopped by the end
    // of the list.
    QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 300);
    // A list's content need not start at 0, so the top is compared with originY.
    QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
    const auto rowShown = [&](const QString &name) {
        for (QQuickItem *row : PageRig::visibleItems(list, u"pictureFileRow"_s)) {
            if (row->property("name").toString() != name)
                continue;
            // The row's box is taken in the list's coordinates, so a row cut off at either edge
            // does not count as shown.
            const QRectF box = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
            return box.top() >= 0 && box.bottom() <= list->height();
        }
        return false;
    };
    // Counts up while the next row is wholly in view. If rows 2 to 7 are shown and 8 is cut off,
    // `last` ends at 7 and the later row is photo-08.
    int last = 1;
    while (last < 30 && rowShown(u"photo-%1.png"_s.arg(last + 1, 2, 10, QChar(u'0'))))
        ++last;
    // If every picture fitted, no later row would be left to scroll to.
    QVERIFY(last < 30);
    const QString later = u"photo-%1.png"_s.arg(last + 1, 2, 10, QChar(u'0'));
    QVERIFY(!rowShown(later));

    // Everything that scrolls under the dialog, and where it stands.
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    QQuickItem *dialogItem = content ? content->parentItem() : nullptr; // the popup's own item
    QVERIFY(dialogItem);
    // (The home's banner carousel turns by itself: under the sanitizers the
    // row outlasted its turn, 360 px sideways.)
    QList<QPair<QPointer<QQuickItem>, QPointF>> under;
    // Flickables inside the dialog are left out by ancestry, since the list itself is meant to
    // move. Guarded pointers show whether an item was destroyed meanwhile.
    for (QQuickItem *item : m_rig.window()->findChildren<QQuickItem *>()) {
        if (item->inherits("QQuickFlickable") && !dialogItem->isAncestorOf(item)
            && item->objectName() != u"bannerPager"_s)
            under.append({item, QPointF(item->property("contentX").toReal(), item->property("contentY").toReal())});
    }
    // Without an item under the dialog, the final comparison would prove nothing.
    QVERIFY(!under.isEmpty());

    const qreal start = list->property("contentY").toReal();
    for (int notch = 0; notch < 6; ++notch)
        m_rig.wheelDown(list);
    QTRY_VERIFY2(list->property("contentY").toReal() >= start + 60,
                 qPrintable(u"contentY %1 from %2"_s.arg(list->property("contentY").toReal()).arg(start)));
    // Read where the list comes to rest: quick notches flick it on past the
    // next row, which shows only while it passes (a look that came between
    // two of the sanitized build's slow frames missed it).
    QTRY_VERIFY(!list->property("moving").toBool());
    // Accepts whichever row past `last` is wholly in view, because the list may come to rest
    // beyond the next one.
    const auto laterShown = [&] {
        for (int n = last + 1; n <= 30; ++n) {
            if (rowShown(u"photo-%1.png"_s.arg(n, 2, 10, QChar(u'0'))))
                return true;
        }
        return false;
    };
    QVERIFY2(laterShown(), qPrintable(u"no row from %1 on in view at contentY %2"_s.arg(later).arg(
                                          list->property("contentY").toReal())));
    for (const auto &[item, at] : std::as_const(under)) {
        QVERIFY(item);
        QCOMPARE(QPointF(item->property("contentX").toReal(), item->property("contentY").toReal()), at);
    }

    m_rig.click(PageRig::visibleItem(m_rig.window()->contentItem(), u"pictureFileCancel"_s));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // From the scanner there is no chooser result to wait for.
    if (out)
        QTRY_VERIFY(out->done());
}

void TstPictureChooser::grabs()
{
    std::shared_ptr<Collected<QVariant>> out;
    QVERIFY(openChooser(&out));
    QVERIFY(m_rig.grab(u"picture_chooser_390"_s));
    QVERIFY(m_rig.grab(u"picture_chooser_1280"_s, 1280, 800));
    // Closes the first chooser without a pick, so its result is settled before `out` is reused for
    // the second.
    NavigateUtils::instance().pop();
    QTRY_VERIFY(out->done());

    PickerDouble::answer = PickerDouble::Raise;
    QQuickItem *chooser = openChooser(&out);
    QVERIFY(chooser);
    m_rig.click(entry(chooser, u"galleryEntry"_s));
    QTRY_VERIFY(out->done());
    // The panel has to be gone and the snack bar fully faded in before the grab, or the picture
    // would catch a transition.
    QTRY_VERIFY(PageRig::visibleItems(m_rig.window()->contentItem(), u"carmeGalleryDialog"_s).isEmpty());
    // value(0) gives null for an empty list and fullyShown answers false for null, so the wait
    // simply goes on until the snack bar exists.
    QTRY_VERIFY(fullyShown(PageRig::visibleItems(m_rig.window()->contentItem(), u"snackBar"_s).value(0)));
    QVERIFY(m_rig.grab(u"picture_chooser_error_390"_s));
}

QTEST_MAIN(TstPictureChooser)
#include "tst_picture_chooser.moc"
