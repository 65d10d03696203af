// The profile page on the stand-in: labels from the preferences, the age and
// gender sheets, and the avatar change through the picture chooser.
#include "base/AppError.h"
#include "base/GlobalLoader.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "support/AppSignIn.h"
#include "support/FailOnWarnings.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"
#include "ui/ImagePicker.h"
#include "vm/common/CarmeGalleryViewModel.h"
#include "vm/mine/EditProfileViewModel.h"

#include <QImageReader>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace {

// Drives the edit-profile page by real clicks and wheel events against a test server, then
// compares what the view model, the preferences and the server's request log say. A page test
// first stores a known profile, opens the page, and reads the server's last sequence number so
// that requests made earlier are not counted. It then acts, waits for a visible result, and counts
// the requests logged since. Avatar tests run a longer chain: the chosen file is uploaded, the
// address from the answer is stored, and the resource id goes out in a second request.
const QString kAccount = u"/api/podcast-management/account/"_s;
const QString kAgePath = kAccount + u"change-age-range"_s;
const QString kGenderPath = kAccount + u"change-gender"_s;
const QString kAvatarPath = kAccount + u"change-avatar"_s;
const QString kUploadPath = u"/api/podcast-management/resource/create-app-resource"_s;

// Hands the chooser a fixed file, as if the listener had picked it.
class FixedPicker : public ImagePicker
{
public:
    // Static because the factory builds the picker itself, with no chance for a test to pass it a
    // file. A test that needs another file sets this before it opens the chooser, and init() puts
    // the good picture back.
    static inline QString path;
    // The options are ignored and the result always holds a value, so to the chooser this picker
    // never looks cancelled.
    QCoro::Task<std::optional<QString>> pickImage(ImagePickOptions) override
    {
        co_return std::optional<QString>(path);
    }
};

} // namespace

// Qt Test calls the private slots by name: init() and cleanup() run around every test function and
// again around every data row, so rows do not inherit each other's sign-in or picker. A slot
// ending in _data fills the table for the slot of the same name without that ending, so the two
// must be renamed together.
class TstEditProfilePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void labelsFromPreferences_data();
    void labelsFromPreferences();
    void untouchedAgeWheelSendsFirstRange();
    void genderWheelTurnedToFemale();
    void wheelsTurnByClick_data();
    void wheelsTurnByClick();
    void wheelsTurnByWheel_data();
    void wheelsTurnByWheel();
    void failedChangeKeepsRowAndPreferences_data();
    void failedChangeKeepsRowAndPreferences();
    void closingSheetSendsNothing_data();
    void closingSheetSendsNothing();
    void pickerResultsActedOn_data();
    void pickerResultsActedOn();
    void avatarUploadedAndSet();
    void uploadWithoutIdSkipsAvatarChange();
    void avatarFailures_data();
    void avatarFailures();
    void rowsOpenEmailAndPasswordPages_data();
    void rowsOpenEmailAndPasswordPages();
    void grabs();

private:
    void storeProfile(int gender, int ageRange);
    QQuickItem *openPage();
    QQuickItem *waitFor(const QString &name);
    QJsonArray requestsTo(const QString &path, qint64 since);
    void clickRow(QQuickItem *page, const QString &row, bool wholeRow);

    PageRig m_rig;
    QTemporaryDir m_files;
    // Path of the picture inside m_files; it is valid only while that directory object lives.
    QString m_picture;
};

void TstEditProfilePage::initTestCase()
{
    QVERIFY(m_rig.start());
    UserData::getInstance();
    // The sides are 4:3 so that both later reductions keep whole numbers: 1200 × 900 fits 1024 as
    // 1024 × 768, and that becomes exactly 800 × 600. Another ratio would change the size that
    // avatarUploadedAndSet() expects.
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    m_picture = m_files.filePath(u"portrait.png"_s);
    QVERIFY(picture.save(m_picture));
}

// The order matters: the previous row's account is signed out and the app brought home before the
// new sign-in. The picker's path is set again because avatarFailures() points it at a text file.
void TstEditProfilePage::init()
{
    failOnAnyWarning();
    signOutApp();
    QVERIFY(m_rig.home());
    signInAs(m_rig.server);
    FixedPicker::path = m_picture;
    ImagePicker::setFactory([] { return new FixedPicker; });
}

void TstEditProfilePage::cleanup()
{
    // An empty factory replaces the lambda, so FixedPicker does not stay installed between tests.
    ImagePicker::setFactory({});
}

void TstEditProfilePage::cleanupTestCase()
{
    signOutApp();
    m_rig.stop();
}

// Writes the numbers unchecked, which lets the label tests store values outside the known ranges.
// Call it before openPage(), so that the page starts from these values.
void TstEditProfilePage::storeProfile(int gender, int ageRange)
{
    UserData &store = UserData::instance();
    // The keys do not match the page's wording: displayId is what the page gives as the user name,
    // and nickName is what it shows as the user id.
    store.setStringValue(PrefKeys::displayId, u"demo"_s);
    store.setStringValue(PrefKeys::nickName, u"HY-000123"_s);
    store.setStringValue(PrefKeys::email, u"demo@heyin.example"_s);
    // Emptied so that an address left by an earlier avatar test cannot satisfy a later check.
    store.setStringValue(PrefKeys::avatar, QString());
    store.setIntValue(PrefKeys::gender, gender);
    store.setIntValue(PrefKeys::ageRange, ageRange);
}

QQuickItem *TstEditProfilePage::openPage()
{
    return m_rig.open(u"/mine/editProfile"_s);
}

// Polls until a visible item of that name has a real size and full opacity, and gives null when
// the wait runs out. Callers check for null before they click inside a sheet.
QQuickItem *TstEditProfilePage::waitFor(const QString &name)
{
    QQuickItem *found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        // Looked up afresh on each poll, since the item may not exist yet, or may be replaced,
        // while the sheet opens.
        const auto items = PageRig::visibleItems(m_rig.window()->contentItem(), name);
        found = items.isEmpty() ? nullptr : items.constFirst();
        if (!found || found->height() <= 0 || found->width() <= 0)
            return false;
        // Done with its opening fade.
        for (QQuickItem *p = found; p; p = p->parentItem()) {
            // An item's opacity does not include its parents', so a child can report 1 inside a
            // sheet that is still at 0.4. That is why the whole chain up to the root is checked.
            if (p->opacity() < 1)
                return false;
        }
        return true;
    });
    // After a time-out, found may still point at an item that is too small or half faded, so it is
    // not handed out.
    return shown ? found : nullptr;
}

// Keeps the log's order and compares the whole path. Requests the server answered with an error
// count as well, which the failure tests rely on.
QJsonArray TstEditProfilePage::requestsTo(const QString &path, qint64 since)
{
    QJsonArray out;
    for (const QJsonValue &entry : m_rig.server.requests(since)) {
        if (entry.toObject().value(u"path"_s).toString() == path)
            out.append(entry);
    }
    return out;
}

// The row is looked up under the page, and its button under the row. A failed check here returns
// only from this helper, not from the calling test, so callers still need their own check on what
// the click should open.
void TstEditProfilePage::clickRow(QQuickItem *page, const QString &row, bool wholeRow)
{
    QQuickItem *item = PageRig::child<QQuickItem>(page, row);
    QVERIFY(item);
    if (wholeRow) {
        m_rig.click(item);
        return;
    }
    m_rig.click(PageRig::child<QQuickItem>(item, u"rowAction"_s));
}

void TstEditProfilePage::labelsFromPreferences_data()
{
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageRange");
    QTest::addColumn<QString>("genderLabel");
    QTest::addColumn<QString>("ageLabel");
    // The stored numbers start at 1: gender 1 and 2, age range 1 to 6. The last three rows go just
    // outside both ends and expect empty labels instead of a neighbour's text.
    QTest::addRow("male, youngest") << 1 << 1 << u"男"_s << u"20岁以下"_s;
    QTest::addRow("female, oldest") << 2 << 6 << u"女"_s << u"60以上"_s;
    QTest::addRow("middle range keeps its blank") << 2 << 3 << u"女"_s << u"30-40 岁"_s;
    QTest::addRow("zeros") << 0 << 0 << QString() << QString();
    QTest::addRow("out of range") << 3 << 7 << QString() << QString();
    QTest::addRow("negative") << -1 << -1 << QString() << QString();
}

void TstEditProfilePage::labelsFromPreferences()
{
    QFETCH(int, gender);
    QFETCH(int, ageRange);
    QFETCH(QString, genderLabel);
    QFETCH(QString, ageLabel);
    storeProfile(gender, ageRange);
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    QVERIFY(vm);
    QCOMPARE(vm->genderLabel(), genderLabel);
    QCOMPARE(vm->ageLabel(), ageLabel);
    QCOMPARE(vm->userName(), u"demo"_s);
    QCOMPARE(vm->userId(), u"HY-000123"_s);
    QCOMPARE(vm->email(), u"demo@heyin.example"_s);
    // The rows show the same texts.
    auto value = [&](const QString &row) {
        return PageRig::child<QQuickItem>(PageRig::child<QQuickItem>(page, row), u"rowValue"_s)
            ->property("text").toString();
    };
    QCOMPARE(value(u"genderRow"_s), genderLabel);
    QCOMPARE(value(u"ageRow"_s), ageLabel);
    QCOMPARE(value(u"userIdRow"_s), u"HY-000123"_s);
    // The password row shows a fixed prompt, as no stored value belongs to it.
    QCOMPARE(value(u"passwordRow"_s), u"去修改"_s);
}

// The wheel does not open on the stored range. With 4 stored it still stands at index 0, so
// confirming at once sends index 0 + 1 = 1 and the label goes from the fourth range to the first.
void TstEditProfilePage::untouchedAgeWheelSendsFirstRange()
{
    storeProfile(1, 4);
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    QCOMPARE(vm->ageLabel(), u"40-50 岁"_s);
    // Read after the page is open, so that whatever it requested while loading stays out of the
    // count.
    const qint64 since = m_rig.server.lastSequence();

    clickRow(page, u"ageRow"_s, true);
    QQuickItem *sheet = waitFor(u"agePickerDialog"_s);
    QVERIFY(sheet);
    QCOMPARE(PageRig::child<QQuickItem>(sheet, u"profileWheel"_s)->property("currentIndex").toInt(), 0);
    m_rig.click(PageRig::child<QQuickItem>(sheet, u"confirmButton"_s));

    // The label changes only some time after the click, so this wait comes first; the request is
    // then already in the log and can be counted without waiting.
    QTRY_COMPARE(vm->ageLabel(), u"20岁以下"_s);
    const QJsonArray sent = requestsTo(kAgePath, since);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0)[u"method"_s].toString(), u"POST"_s);
    // The whole object is compared, so an extra key in the body fails as much as a wrong number.
    QCOMPARE(QJsonDocument::fromJson(sent.at(0)[u"body"_s].toString().toUtf8()).object(),
             QJsonObject({{u"ageRange"_s, 1}}));
    // The server's profile is stored: its own name and display id replace the test's.
    QCOMPARE(UserData::instance().getIntValue(PrefKeys::ageRange), 1);
    QVERIFY(UserData::instance().getStringValue(PrefKeys::nickName) != u"HY-000123"_s);
    // storeProfile() never writes this key.
    QVERIFY(!UserData::instance().getStringValue(PrefKeys::id).isEmpty());
}

// Starts from an unset gender, with an empty label, and shows that index 1 is sent as 2.
void TstEditProfilePage::genderWheelTurnedToFemale()
{
    storeProfile(0, 0);
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    QCOMPARE(vm->genderLabel(), QString());
    const qint64 since = m_rig.server.lastSequence();

    clickRow(page, u"genderRow"_s, true);
    QQuickItem *sheet = waitFor(u"genderPickerDialog"_s);
    QVERIFY(sheet);
    // Sets the index directly, without input events; turning by click and by mouse wheel have
    // their own tests below.
    PageRig::child<QQuickItem>(sheet, u"profileWheel"_s)->setProperty("currentIndex", 1);
    m_rig.click(PageRig::child<QQuickItem>(sheet, u"confirmButton"_s));

    QTRY_COMPARE(vm->genderLabel(), u"女"_s);
    const QJsonArray sent = requestsTo(kGenderPath, since);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(sent.at(0)[u"body"_s].toString().toUtf8()).object(),
             QJsonObject({{u"gender"_s, 2}}));
    QCOMPARE(UserData::instance().getIntValue(PrefKeys::gender), 2);
}

void TstEditProfilePage::wheelsTurnByClick_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<int>("clickRows");   // a click this many rows from the middle
    QTest::addColumn<int>("index");       // what the wheel shows at the end
    QTest::addColumn<QString>("label");   // the page's row after "确认"
    QTest::addRow("gender: click below") << u"genderRow"_s << u"genderPickerDialog"_s << 1 << 1 << u"女"_s;
    // The wheel starts at index 0, so a click two rows below its middle must end at index 2, the
    // third range.
    QTest::addRow("age: click two below") << u"ageRow"_s << u"agePickerDialog"_s << 2 << 2 << u"30-40 岁"_s;
}

// A click on an item of the profile's wheels turns the wheel to it.
void TstEditProfilePage::wheelsTurnByClick()
{
    QFETCH(QString, row);
    QFETCH(QString, sheetName);
    QFETCH(int, clickRows);
    QFETCH(int, index);
    QFETCH(QString, label);
    storeProfile(1, 4);
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    clickRow(page, row, true);
    QQuickItem *sheet = waitFor(sheetName);
    QVERIFY(sheet);
    QQuickItem *wheel = PageRig::child<QQuickItem>(sheet, u"profileWheel"_s);
    QTRY_COMPARE(wheel->property("currentIndex").toInt(), 0);
    // Both conditions are needed: the index can already match while the wheel is still turning,
    // and confirming then could take a value it has not settled on.
    const auto settledAt = [&](int at) {
        return !wheel->property("moving").toBool() && wheel->property("currentIndex").toInt() == at;
    };
    if (clickRows != 0) {
        // The visible rows share the wheel's height evenly. With a height of 200 and 5 rows, for
        // example, a step is 40, and two rows below the middle is y = 100 + 80 = 180.
        const double step = wheel->height() / wheel->property("visibleItemCount").toInt();
        // Mapped to the scene because the click goes to the window, not to the wheel item.
        const QPointF at = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2 + clickRows * step));
        QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, at.toPoint());
    }
    QTRY_VERIFY(settledAt(index));
    m_rig.click(PageRig::child<QQuickItem>(sheet, u"confirmButton"_s));
    const QString which = row == u"genderRow"_s ? u"gender"_s : u"age"_s;
    QTRY_COMPARE(which == u"gender"_s ? vm->genderLabel() : vm->ageLabel(), label);
}

void TstEditProfilePage::wheelsTurnByWheel_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QList<QPoint>>("turns"); // each: (angle in 1/8 degree, touchpad pixels), one event
    QTest::addColumn<int>("index");           // what the wheel shows at the end
    QTest::addColumn<QString>("label");       // the page's row after "确认"
    QTest::addColumn<QJsonObject>("sent");    // the change the server is sent
    // A notch is 120 eighths of a degree, and a negative angle turns down, towards higher indexes.
    // Index 1 is then sent as gender 2.
    QTest::addRow("gender: one notch down") << u"genderRow"_s << u"genderPickerDialog"_s
                                            << QList<QPoint>{{-120, 0}} << 1 << u"女"_s
                                            << QJsonObject{{u"gender"_s, 2}};
    // One event carrying three notches from index 0; the gender wheel has only one more item to go
    // to.
    QTest::addRow("gender: down past the end stays on the last")
        << u"genderRow"_s << u"genderPickerDialog"_s << QList<QPoint>{{-360, 0}} << 1 << u"女"_s
        << QJsonObject{{u"gender"_s, 2}};
    // Index 0 goes to 3 and back to 2, which is sent as age range 3.
    QTest::addRow("age: three notches down, one up")
        << u"ageRow"_s << u"agePickerDialog"_s << QList<QPoint>{{-120, 0}, {-120, 0}, {-120, 0}, {120, 0}} << 2
        << u"30-40 岁"_s << QJsonObject{{u"ageRange"_s, 3}};
    // Three events of -40 make -120, one full notch. The fourth leaves -40 over, which must not
    // turn the wheel again, so it stays at index 1.
    QTest::addRow("age: a fine wheel's thirds add up to one notch")
        << u"ageRow"_s << u"agePickerDialog"_s << QList<QPoint>{{-40, 0}, {-40, 0}, {-40, 0}, {-40, 0}} << 1
        << u"20-30 岁"_s << QJsonObject{{u"ageRange"_s, 2}};
    // The pixels add up to 30 + 30 + 40 = 100, two and a half rows of 40, and the wheel settles on
    // index 2. The angles add up to only 100, less than one notch, so the pixels must be what
    // moves it.
    QTest::addRow("age: a touchpad's 100 px are two and a half rows")
        << u"ageRow"_s << u"agePickerDialog"_s << QList<QPoint>{{-30, -30}, {-30, -30}, {-40, -40}} << 2
        << u"30-40 岁"_s << QJsonObject{{u"ageRange"_s, 3}};
}

// The mouse wheel over a profile wheel turns it one item a notch; a
// touchpad turns it as far as the fingers moved.
void TstEditProfilePage::wheelsTurnByWheel()
{
    QFETCH(QString, row);
    QFETCH(QString, sheetName);
    QFETCH(QList<QPoint>, turns);
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QJsonObject, sent);
    storeProfile(1, 4);
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    const qint64 since = m_rig.server.lastSequence();
    clickRow(page, row, true);
    QQuickItem *sheet = waitFor(sheetName);
    QVERIFY(sheet);
    QQuickItem *wheel = PageRig::child<QQuickItem>(sheet, u"profileWheel"_s);
    QTRY_COMPARE(wheel->property("currentIndex").toInt(), 0);
    // Each event must be reported as handled; otherwise a wheel that ignored the input would show
    // up only as a wrong index.
    for (const QPoint &turn : turns)
        QVERIFY(m_rig.wheel(wheel, turn.x(), turn.y()));
    // The index is read only after the turning has stopped, since it can change on the way.
    QTRY_VERIFY(!wheel->property("moving").toBool());
    QCOMPARE(wheel->property("currentIndex").toInt(), index);

    m_rig.click(PageRig::child<QQuickItem>(sheet, u"confirmButton"_s));
    const bool gender = row == u"genderRow"_s;
    QTRY_COMPARE(gender ? vm->genderLabel() : vm->ageLabel(), label);
    QCOMPARE(PageRig::child<QQuickItem>(PageRig::child<QQuickItem>(page, row), u"rowValue"_s)
                 ->property("text").toString(),
             label);
    const QJsonArray requests = requestsTo(gender ? kGenderPath : kAgePath, since);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(requests.at(0)[u"body"_s].toString().toUtf8()).object(), sent);
}

void TstEditProfilePage::failedChangeKeepsRowAndPreferences_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addRow("age, 500") << u"ageRow"_s << u"agePickerDialog"_s << kAgePath << 500;
    QTest::addRow("gender, 400") << u"genderRow"_s << u"genderPickerDialog"_s << kGenderPath << 400;
}

void TstEditProfilePage::failedChangeKeepsRowAndPreferences()
{
    QFETCH(QString, row);
    QFETCH(QString, sheetName);
    QFETCH(QString, path);
    QFETCH(int, status);
    // Both values differ from the 1 that an untouched wheel sends. A page that applied the change
    // before the server's answer would therefore show a different label or preference.
    storeProfile(2, 4);
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    // Armed after the page has opened and limited to this method and path, so the failure lands on
    // the change itself.
    QVERIFY(m_rig.server.failNext(u"POST"_s, path, status));
    // Created before the click so that no toast is missed.
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();

    clickRow(page, row, true);
    QQuickItem *sheet = waitFor(sheetName);
    QVERIFY(sheet);
    m_rig.click(PageRig::child<QQuickItem>(sheet, u"confirmButton"_s));

    QTRY_COMPARE(requestsTo(path, since).size(), 1);
    // The request is logged before its answer has been handled, so the toast is the sign that the
    // values below are final.
    QTRY_VERIFY(!toasts.texts().isEmpty()); // the REST client's failure toast
    QCOMPARE(vm->genderLabel(), u"女"_s);
    QCOMPARE(vm->ageLabel(), u"40-50 岁"_s);
    QCOMPARE(UserData::instance().getIntValue(PrefKeys::gender), 2);
    QCOMPARE(UserData::instance().getIntValue(PrefKeys::ageRange), 4);
    // A successful change replaces this with the server's own value, so finding the test's text
    // shows that no profile was stored.
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::nickName), u"HY-000123"_s);
}

void TstEditProfilePage::closingSheetSendsNothing_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<bool>("outside");
    QTest::addRow("age, 取消") << u"ageRow"_s << u"agePickerDialog"_s << false;
    QTest::addRow("age, outside") << u"ageRow"_s << u"agePickerDialog"_s << true;
    QTest::addRow("gender, 取消") << u"genderRow"_s << u"genderPickerDialog"_s << false;
    QTest::addRow("gender, outside") << u"genderRow"_s << u"genderPickerDialog"_s << true;
}

void TstEditProfilePage::closingSheetSendsNothing()
{
    QFETCH(QString, row);
    QFETCH(QString, sheetName);
    QFETCH(bool, outside);
    // Gender 1 is also what an untouched wheel would send, so in the gender rows the labels could
    // not reveal a wrongly sent change; the empty request lists do.
    storeProfile(1, 2);
    QQuickItem *page = openPage();
    QVERIFY(page);
    const qint64 since = m_rig.server.lastSequence();
    clickRow(page, row, true);
    QQuickItem *sheet = waitFor(sheetName);
    QVERIFY(sheet);
    // A point near the top, halfway across, lies outside the sheet, which should close it just as
    // its cancel button does.
    if (outside)
        QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, QPoint(m_rig.window()->width() / 2, 100));
    else
        m_rig.click(PageRig::child<QQuickItem>(sheet, u"cancelButton"_s));
    // Waits until the sheet has left the navigator, so that anything closing it might send has
    // been started.
    QTRY_COMPARE(NavigateUtils::instance().navigator()->topOverlay(), nullptr);
    // A later request proves the server saw everything sent before it.
    QCOMPARE(m_rig.server.get(u"/api/podcast-management/account/get-mine-info"_s).status > 0, true);
    QVERIFY(requestsTo(kAgePath, since).isEmpty());
    QVERIFY(requestsTo(kGenderPath, since).isEmpty());
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    QCOMPARE(vm->genderLabel(), u"男"_s);
    QCOMPARE(vm->ageLabel(), u"20-30 岁"_s);
}

void TstEditProfilePage::pickerResultsActedOn_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<int>("expected"); // -1: ignored
    QTest::addRow("int") << QVariant(QVariantMap{{u"data"_s, 3}}) << 3;
    // Numbers from QML can arrive as doubles, so a whole one is accepted, while 2.5 is refused
    // rather than rounded.
    QTest::addRow("whole double from QML") << QVariant(QVariantMap{{u"data"_s, 2.0}}) << 2;
    QTest::addRow("fraction") << QVariant(QVariantMap{{u"data"_s, 2.5}}) << -1;
    // QVariant would convert this text to 2 by itself; the row demands that the type is checked
    // first.
    QTest::addRow("text") << QVariant(QVariantMap{{u"data"_s, u"2"_s}}) << -1;
    QTest::addRow("no data") << QVariant(QVariantMap{{u"other"_s, 2}}) << -1;
    // The number counts only under the "data" key of a map, not as the result itself.
    QTest::addRow("bare number") << QVariant(2) << -1;
    QTest::addRow("nothing") << QVariant() << -1;
}

void TstEditProfilePage::pickerResultsActedOn()
{
    QFETCH(QVariant, result);
    QFETCH(int, expected);
    // Here -1 stands for an empty optional, which works because no row expects -1 as a real pick.
    QCOMPARE(EditProfileViewModel::pickedNumber(result).value_or(-1), expected);
}

void TstEditProfilePage::avatarUploadedAndSet()
{
    storeProfile(1, 1);
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    const qint64 since = m_rig.server.lastSequence();

    m_rig.click(PageRig::child<QQuickItem>(page, u"avatarButton"_s));
    QQuickItem *chooser = waitFor(u"carmeGalleryDialog"_s);
    QVERIFY(chooser);
    m_rig.click(PageRig::visibleItems(chooser, u"galleryEntry"_s).constFirst());

    // The avatar request needs the id from the upload's answer, so once it is logged the upload is
    // complete and can be counted without waiting.
    QTRY_COMPARE(requestsTo(kAvatarPath, since).size(), 1);
    const QJsonArray uploads = requestsTo(kUploadPath, since);
    QCOMPARE(uploads.size(), 1);
    // Only the start is compared, since a multipart type goes on with a boundary.
    QVERIFY(uploads.at(0)[u"contentType"_s].toString().startsWith(u"multipart/form-data"_s));
    QCOMPARE(uploads.at(0)[u"status"_s].toInt(), 200);
    const QJsonObject change =
        QJsonDocument::fromJson(requestsTo(kAvatarPath, since).at(0)[u"body"_s].toString().toUtf8()).object();
    const QString resourceId = change.value(u"avatarResourceId"_s).toString();
    QVERIFY(!resourceId.isEmpty());
    QCOMPARE(change.size(), 1);

    // The avatar is the server's own address of the upload, and it serves the JPEG.
    const QString token = m_rig.server.tokenFor(u"user/demo"_s);
    // Asked with the demo user's token, so the answer is that account's profile as the server
    // holds it, apart from anything the app has stored.
    const QJsonObject me = m_rig.server.get(u"/api/podcast-management/account/get-mine-info"_s, token).json().toObject();
    const QString serverAvatar = me.value(u"avatarFullUrl"_s).toString();
    // Looks up the file name behind the id the app sent, which ties the request to the very file
    // the address must end with.
    const QString stored = m_rig.server.storeValue(u"SELECT stored_name FROM resources WHERE id = ?"_s, {resourceId}).toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(serverAvatar.endsWith(u"/media/upload/"_s + stored));
    // Retried because the request is logged before the app has handled its answer.
    QTRY_COMPARE(vm->avatarUrl(), serverAvatar);
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::avatar), serverAvatar);
    QNetworkAccessManager net;
    // Declared after the manager so that it is destroyed first; the manager would otherwise delete
    // the reply as its child and leave this pointer to delete it again.
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(serverAvatar))));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QImage served = QImage::fromData(reply->readAll(), "JPEG");
    QVERIFY(!served.isNull());
    // Scaled to fit 1024 by the chooser, then towards 800 × 600 by the compression.
    QCOMPARE(served.size(), QSize(800, 600));
}

// The upload's answer carries an address but no id. The page then shows and stores that address,
// but sends no avatar change, having no id to name.
void TstEditProfilePage::uploadWithoutIdSkipsAvatarChange()
{
    storeProfile(1, 1);
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    const QString address = m_rig.server.url(u"/media/upload/elsewhere.jpg"_s).toString();
    QVERIFY(m_rig.server.canned(u"POST"_s, kUploadPath, 200,
                                QJsonDocument(QJsonObject{{u"fullUrl"_s, address}}).toJson()));
    const qint64 since = m_rig.server.lastSequence();

    m_rig.click(PageRig::child<QQuickItem>(page, u"avatarButton"_s));
    QQuickItem *chooser = waitFor(u"carmeGalleryDialog"_s);
    QVERIFY(chooser);
    m_rig.click(PageRig::visibleItems(chooser, u"galleryEntry"_s).constFirst());

    // The preference was emptied by storeProfile(), so this cannot pass before the upload's answer
    // is handled.
    QTRY_COMPARE(UserData::instance().getStringValue(PrefKeys::avatar), address);
    QCOMPARE(vm->avatarUrl(), address);
    QCOMPARE(requestsTo(kUploadPath, since).size(), 1);
    // A round trip before counting, so that an avatar change sent by mistake would already be in
    // the log.
    QCOMPARE(m_rig.server.get(u"/api/podcast-management/account/get-mine-info"_s).status > 0, true);
    QVERIFY(requestsTo(kAvatarPath, since).isEmpty());
}

void TstEditProfilePage::avatarFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("uploadSent");
    QTest::addColumn<bool>("avatarSent");
    QTest::addColumn<QString>("toast"); // empty: the REST client's own
    // Each row fails one stage later than the row before, and the two flags tell which requests
    // still go out: none, the upload alone, then both.
    QTest::addRow("not a picture") << u"text"_s << false << false << u"图片异常"_s;
    QTest::addRow("upload fails") << u"upload"_s << true << false << QString();
    QTest::addRow("avatar change fails") << u"change"_s << true << true << QString();
}

void TstEditProfilePage::avatarFailures()
{
    QFETCH(QString, kind);
    QFETCH(bool, uploadSent);
    QFETCH(bool, avatarSent);
    QFETCH(QString, toast);
    storeProfile(1, 1);
    // An address unlike both the empty string and any new upload, so that "unchanged" can be told
    // from "cleared" and from "replaced".
    const QString before = m_rig.server.url(u"/media/upload/old.jpg"_s).toString();
    UserData::instance().setStringValue(PrefKeys::avatar, before);
    if (kind == u"text"_s) {
        const QString text = m_files.filePath(u"notes.txt"_s);
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // Closed before the picker hands out the path, so the text is on disk when the chooser
        // reads it.
        file.close();
        FixedPicker::path = text;
    } else if (kind == u"upload"_s) {
        QVERIFY(m_rig.server.failNext(u"POST"_s, kUploadPath, 500));
    } else {
        QVERIFY(m_rig.server.failNext(u"POST"_s, kAvatarPath, 400));
    }
    QQuickItem *page = openPage();
    QVERIFY(page);
    auto *vm = PageRig::child<EditProfileViewModel>(page);
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();

    m_rig.click(PageRig::child<QQuickItem>(page, u"avatarButton"_s));
    QQuickItem *chooser = waitFor(u"carmeGalleryDialog"_s);
    QVERIFY(chooser);
    m_rig.click(PageRig::visibleItems(chooser, u"galleryEntry"_s).constFirst());

    if (toast.isEmpty())
        QTRY_VERIFY(!toasts.texts().isEmpty());
    else
        QTRY_COMPARE(toasts.texts(), QStringList{toast});
    // The loader must go away after a failure too; waiting for it also lets the whole chain end
    // before requests are counted.
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    QCOMPARE(m_rig.server.get(u"/api/podcast-management/account/get-mine-info"_s).status > 0, true);
    QCOMPARE(requestsTo(kUploadPath, since).size(), uploadSent ? 1 : 0);
    QCOMPARE(requestsTo(kAvatarPath, since).size(), avatarSent ? 1 : 0);
    if (kind == u"change"_s) {
        // The upload's own address stays, as the "me" tab's reload heals it.
        const QString uploaded = UserData::instance().getStringValue(PrefKeys::avatar);
        // The upload succeeded, so its address was stored before the avatar change was refused,
        // and the refusal does not bring the old one back.
        QVERIFY(uploaded != before);
        QVERIFY(uploaded.contains(u"/media/upload/"_s));
        QCOMPARE(vm->avatarUrl(), uploaded);
    } else {
        QCOMPARE(UserData::instance().getStringValue(PrefKeys::avatar), before);
        QCOMPARE(vm->avatarUrl(), before);
    }
}

void TstEditProfilePage::rowsOpenEmailAndPasswordPages_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("location");
    QTest::addRow("e-mail") << u"emailRow"_s << u"/mine/editEmail"_s;
    QTest::addRow("password") << u"passwordRow"_s << u"/login/editPwd"_s;
}

void TstEditProfilePage::rowsOpenEmailAndPasswordPages()
{
    QFETCH(QString, row);
    QFETCH(QString, location);
    storeProfile(1, 1);
    QQuickItem *page = openPage();
    QVERIFY(page);
    clickRow(page, row, false);
    // The route is tested for null first, as there may be none while pages change. Waiting for the
    // rig to settle keeps the next test from starting in the middle of a transition.
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == location && m_rig.settled());
}

// Takes pictures of the page and both sheets at a narrow and a wide size; it checks that each grab
// succeeds, not what the pictures show.
void TstEditProfilePage::grabs()
{
    storeProfile(2, 3);
    UserData::instance().setStringValue(PrefKeys::avatar, QString());
    QQuickItem *page = openPage();
    QVERIFY(page);
    QVERIFY(m_rig.grab(u"edit_profile_390"_s));
    QVERIFY(m_rig.grab(u"edit_profile_1280"_s, 1280, 800));

    const QList<std::pair<QString, QString>> sheets{{u"ageRow"_s, u"agePickerDialog"_s},
                                                    {u"genderRow"_s, u"genderPickerDialog"_s}};
    for (const auto &[row, name] : sheets) {
        // The grab before this one used a 1280 wide window. The click must wait until the page is
        // back at 390, or it could aim at the wide layout.
        QTRY_COMPARE(page->width(), 390.0);
        clickRow(page, row, true);
        QVERIFY(waitFor(name));
        QVERIFY(m_rig.grab(name + u"_390"_s));
        QVERIFY(m_rig.grab(name + u"_1280"_s, 1280, 800));
        NavigateUtils::instance().pop();
        QTRY_COMPARE(NavigateUtils::instance().navigator()->topOverlay(), nullptr);
        // The sheet can leave the navigator while its item is still on screen; without this second
        // wait it could cover the next row or appear in the next picture.
        QTRY_VERIFY(PageRig::visibleItems(m_rig.window()->contentItem(), name).isEmpty());
    }
}

// The class is declared in a source file, so the moc output has to be included below for its slots
// to be found.
QTEST_MAIN(TstEditProfilePage)
#include "tst_edit_profile_page.moc"
