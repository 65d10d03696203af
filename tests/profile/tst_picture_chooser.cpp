// The picture chooser in the app window: what it closes with for each answer
// of the picker, closing without picking, and the desktop file dialog path.
#include "base/AppError.h"
#include "base/AppPaths.h"
#include "support/FailOnWarnings.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"
#include "ui/ImagePicker.h"
#include "ui/SnackBarHost.h"
#include "vm/common/CarmeGalleryViewModel.h"

#include <QImageReader>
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
    enum Answer { Path, Nothing, Raise };
    static inline Answer answer = Nothing;
    static inline int calls = 0;

    QCoro::Task<std::optional<QString>> pickImage(ImagePickOptions options) override
    {
        ++calls;
        lastOptions = options;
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
    void grabs();

private:
    QQuickItem *openChooser(std::shared_ptr<Collected<QVariant>> *out);
    QQuickItem *entry(QQuickItem *chooser, const QString &name);

    PageRig m_rig;
};

void TstPictureChooser::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstPictureChooser::init()
{
    failOnAnyWarning();
    ImagePicker::setFactory([] { return new PickerDouble; });
    PickerDouble::calls = 0;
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
        const auto found = PageRig::visibleItems(m_rig.window()->contentItem(), u"carmeGalleryDialog"_s);
        chooser = found.isEmpty() ? nullptr : found.constFirst();
        return chooser && chooser->height() > 0 && fullyShown(chooser);
    });
    return shown ? chooser : nullptr;
}

QQuickItem *TstPictureChooser::entry(QQuickItem *chooser, const QString &name)
{
    const auto found = PageRig::visibleItems(chooser, name);
    return found.isEmpty() ? nullptr : found.constFirst();
}

void TstPictureChooser::closesWithThePickerAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("snackBar");
    QTest::addRow("a picture") << int(PickerDouble::Path)
                               << QVariant(QVariantMap{{u"cameraBackData"_s, u"/picked/copy.jpg"_s}}) << QString();
    QTest::addRow("cancelled") << int(PickerDouble::Nothing) << QVariant() << QString();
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
    QVERIFY(!out->done());

    m_rig.click(entry(chooser, u"galleryEntry"_s));
    QTRY_VERIFY(out->done());
    QCOMPARE(PickerDouble::calls, 1);
    QCOMPARE(PickerDouble::lastOptions.maxWidth, 1024);
    QCOMPARE(PickerDouble::lastOptions.maxHeight, 1024);
    QCOMPARE(PickerDouble::lastOptions.quality, 85);
    QCOMPARE(*out->value, expected);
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
    PickerDouble::answer = PickerDouble::Path;
    std::shared_ptr<Collected<QVariant>> out;
    QQuickItem *chooser = openChooser(&out);
    QVERIFY(chooser);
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
    QPointer<QQuickItem> gallery = entry(chooser, u"galleryEntry"_s);
    QVERIFY(gallery && gallery->isEnabled());
    vm->cancel();
    QVERIFY(gallery);
    QVERIFY(!gallery->isEnabled());
    vm->selectFromGallery();
    QVERIFY(!vm->picking());
    QTRY_VERIFY(out->done());
    QVERIFY(!out->value->isValid());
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
    QTest::addRow("number under the key") << QVariant(QVariantMap{{u"cameraBackData"_s, 3}}) << QString();
}

void TstPictureChooser::resultMapsReadByCallers()
{
    QFETCH(QVariant, result);
    QFETCH(QString, path);
    QCOMPARE(CarmeGalleryViewModel::pickedPath(result).value_or(QString()), path);
}

void TstPictureChooser::libraryPickerThroughFileDialog()
{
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
    QSignalSpy requested(vm->picker(), &ImagePicker::fileDialogRequested);
    m_rig.click(entry(chooser, u"galleryEntry"_s));
    QTRY_COMPARE(requested.size(), 1);
    QVERIFY(vm->picking());
    QVERIFY(vm->isGallery());
    QVERIFY(!vm->isCamera());
    // Asking again while the dialog is up does nothing.
    vm->selectFromGallery();
    QCOMPARE(requested.size(), 1);

    // The listener picks the file in the desktop dialog and accepts it.
    QObject *dialog = nullptr;
    for (QObject *child : chooser->findChildren<QObject *>()) {
        if (QByteArray(child->metaObject()->className()) == "QQuickFileDialog")
            dialog = child;
    }
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("currentFolder").toUrl(), ImagePicker::startFolder());
    QVERIFY(dialog->property("nameFilters").toStringList().constFirst().contains(u"*.png"_s));
    QVERIFY(dialog->setProperty("currentFolder", QUrl::fromLocalFile(sources.path())));
    QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(original)));
    QCOMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(original));
    // The dialog's own accept() re-reads its file view; its answer is what counts here.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    QTRY_VERIFY(out->done());
    const std::optional<QString> path = CarmeGalleryViewModel::pickedPath(*out->value);
    QVERIFY(path);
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
    const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(pictures.startsWith(home.path()));
    QVERIFY(!QDir(pictures).exists());

    const QUrl start = ImagePicker::startFolder();
    QCOMPARE(start, QUrl::fromLocalFile(pictures));
    QVERIFY(QDir(pictures).exists());
    QVERIFY(start != QUrl::fromLocalFile(home.path()));
}

void TstPictureChooser::grabs()
{
    std::shared_ptr<Collected<QVariant>> out;
    QVERIFY(openChooser(&out));
    QVERIFY(m_rig.grab(u"picture_chooser_390"_s));
    QVERIFY(m_rig.grab(u"picture_chooser_1280"_s, 1280, 800));
    NavigateUtils::instance().pop();
    QTRY_VERIFY(out->done());

    PickerDouble::answer = PickerDouble::Raise;
    QQuickItem *chooser = openChooser(&out);
    QVERIFY(chooser);
    m_rig.click(entry(chooser, u"galleryEntry"_s));
    QTRY_VERIFY(out->done());
    QTRY_VERIFY(PageRig::visibleItems(m_rig.window()->contentItem(), u"carmeGalleryDialog"_s).isEmpty());
    QTRY_VERIFY(fullyShown(PageRig::visibleItems(m_rig.window()->contentItem(), u"snackBar"_s).value(0)));
    QVERIFY(m_rig.grab(u"picture_chooser_error_390"_s));
}

QTEST_MAIN(TstPictureChooser)
#include "tst_picture_chooser.moc"
