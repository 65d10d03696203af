/*
 * Shows the profile texts held in the preferences and sends each change of age, gender or avatar
 * on its own. The two number pickers share one path: pickNumberThen shows the sheet and hands the
 * number to editUserAge or editUserGender, whose request storeProfileThenLabel awaits before it
 * updates the row. A new avatar goes from the chooser through compression and upload to
 * editUserIcon. The coroutines can outlive the model, so they check a QPointer after an await
 * before they touch a member.
 */
#include "vm/mine/EditProfileViewModel.h"

#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "repository/AccountRepository.h"
#include "repository/ResourceRepository.h"
#include "utils/AppUtils.h"
#include "vm/common/CarmeGalleryViewModel.h"

#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

const QString EditProfileViewModel::kAgePickerQml = u"dialog/AgePickerDialog.qml"_s;
const QString EditProfileViewModel::kGenderPickerQml = u"dialog/GenderPickerDialog.qml"_s;

namespace {
OverlayOptions sheetOptions()
{
    OverlayOptions sheet;
    sheet.dismissible = true;
    sheet.bottomSheet = true;
    return sheet;
}
} // namespace

EditProfileViewModel::EditProfileViewModel(QObject *parent) : QObject(parent)
{
    fillFromPreferences();
}

const QStringList &EditProfileViewModel::ageLabels()
{
    static const QStringList labels{u"20岁以下"_s, u"20-30 岁"_s, u"30-40 岁"_s,
                                    u"40-50 岁"_s, u"50-60 岁"_s, u"60以上"_s};
    return labels;
}

QString EditProfileViewModel::ageLabelFor(int ageRange)
{
    // Ranges count from 1 and the list from 0: range 2 gives index 1, "20-30 岁", while 0 and 7
    // give an empty label.
    if (ageRange < 1 || ageRange > ageLabels().size())
        return {};
    return ageLabels().at(ageRange - 1);
}

QString EditProfileViewModel::genderLabelFor(int gender)
{
    if (gender == 1)
        return u"男"_s;
    if (gender == 2)
        return u"女"_s;
    return {};
}

// Turns a sheet's closing value into a number. Anything other than a map with a numeric "data"
// entry gives nullopt, which pickNumberThen treats as no choice, so closing the sheet without
// picking changes nothing.
std::optional<int> EditProfileViewModel::pickedNumber(const QVariant &result)
{
    if (result.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant data = result.toMap().value(u"data"_s);
    switch (data.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return data.toInt();
    case QMetaType::Double: {
        // A number handed through QML arrives as a double: whole ones count.
        const double value = data.toDouble();
        // 2.0 survives the round trip through int and counts as 2; 2.5 would be cut to 2, differs,
        // and is refused.
        if (value == double(int(value)))
            return int(value);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The only place that sets m_email, so an address stored by EditEmailViewModel shows here after
// another call. In the constructor's call nothing is connected to changed() yet; the signal
// matters for later calls.
void EditProfileViewModel::fillFromPreferences()
{
    const UserData &store = UserData::instance();
    m_avatarUrl = store.getStringValue(PrefKeys::avatar);
    m_userName = store.getStringValue(PrefKeys::displayId);
    m_email = store.getStringValue(PrefKeys::email);
    m_userId = store.getStringValue(PrefKeys::nickName);
    m_genderLabel = genderLabelFor(store.getIntValue(PrefKeys::gender));
    m_ageLabel = ageLabelFor(store.getIntValue(PrefKeys::ageRange));
    Q_EMIT changed();
}

void EditProfileViewModel::showAgePickerDialog()
{
    AppZone::spawn(agePickerFlow());
}

void EditProfileViewModel::showGenderPickerDialog()
{
    AppZone::spawn(genderPickerFlow());
}

void EditProfileViewModel::showPicSelectorDialog()
{
    AppZone::spawn(picSelectorFlow());
}

void EditProfileViewModel::openEditEmail()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/mine/editEmail"_s));
}

void EditProfileViewModel::openEditPassword()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/login/editPwd"_s));
}

// The sheet's path is taken by value because the coroutine still needs its own copy while
// suspended. `change` is called on this model, so the check of self has to stay between the await
// and that call.
QCoro::Task<> EditProfileViewModel::pickNumberThen(QString sheetQml, QCoro::Task<> (EditProfileViewModel::*change)(int))
{
    QPointer<EditProfileViewModel> self(this);
    QCoro::Task<QVariant> sheet = NavigateUtils::instance().showOverlay(sheetQml, QVariant(), sheetOptions());
    const QVariant result = co_await std::move(sheet);
    const std::optional<int> picked = pickedNumber(result);
    if (!self || !picked)
        co_return;
    QCoro::Task<> apply = (this->*change)(*picked);
    co_await std::move(apply);
}

// Not a coroutine itself: it passes on the task of pickNumberThen, so awaiting this awaits the
// whole flow, request included.
QCoro::Task<> EditProfileViewModel::agePickerFlow()
{
    return pickNumberThen(kAgePickerQml, &EditProfileViewModel::editUserAge);
}

QCoro::Task<> EditProfileViewModel::genderPickerFlow()
{
    return pickNumberThen(kGenderPickerQml, &EditProfileViewModel::editUserGender);
}

// Takes a request already under way, the member that holds the row's text, and the new text. The
// label changes only after an answer with an id, so a failed change leaves the old text standing.
QCoro::Task<> EditProfileViewModel::storeProfileThenLabel(QCoro::Task<UserInfoBean> request,
                                                          QString EditProfileViewModel::*label, QString text)
{
    QPointer<EditProfileViewModel> self(this);
    const UserInfoBean profile = co_await std::move(request);
    // A failed request answers a profile without id: it must not blank the stored one.
    if (!profile.id)
        co_return;
    // Saved before the check of self: the server has accepted the change, so the preferences must
    // follow even when the page has closed meanwhile.
    AppUtils::instance().saveUserInfoToLocal(profile);
    if (!self)
        co_return;
    this->*label = text;
    Q_EMIT changed();
}

QCoro::Task<> EditProfileViewModel::editUserAge(int ageRange)
{
    // Lives in this coroutine's frame until the await below ends, so the repository outlasts the
    // request it started.
    AccountRepository repository;
    QCoro::Task<> store = storeProfileThenLabel(repository.editUserAgeRange({{u"ageRange"_s, ageRange}}),
                                                &EditProfileViewModel::m_ageLabel, ageLabelFor(ageRange));
    co_await std::move(store);
}

QCoro::Task<> EditProfileViewModel::editUserGender(int gender)
{
    AccountRepository repository;
    QCoro::Task<> store = storeProfileThenLabel(repository.changeUserGender({{u"gender"_s, gender}}),
                                                &EditProfileViewModel::m_genderLabel, gender == 1 ? u"男"_s : u"女"_s);
    co_await std::move(store);
}

// Chooser, compression and upload in turn; it ends quietly when no picture was chosen, and with
// compressImage's toast when no copy could be made.
QCoro::Task<> EditProfileViewModel::picSelectorFlow()
{
    QPointer<EditProfileViewModel> self(this);
    QCoro::Task<std::optional<QString>> chooser = CarmeGalleryViewModel::pickPicture();
    const std::optional<QString> path = co_await std::move(chooser);
    if (!self || !path)
        co_return;
    // Runs without suspending, so the check of self above still holds when the upload is started.
    const std::optional<QString> compressed = compressImage(*path);
    if (!compressed)
        co_return;
    QCoro::Task<> upload = uploadFileToService(QFileInfo(*compressed).absoluteFilePath());
    co_await std::move(upload);
}

std::optional<QString> EditProfileViewModel::compressImage(const QString &path)
{
    std::optional<QString> copy = AppUtils::compressAppImage(path);
    if (!copy)
        AppUtils::instance().showToast(u"图片异常"_s);
    return copy;
}

// Uploads the file, then has the new resource made the avatar. An answer without a URL ends it
// before anything is stored or shown.
QCoro::Task<> EditProfileViewModel::uploadFileToService(QString path)
{
    QPointer<EditProfileViewModel> self(this);
    ResourceRepository repository;
    QCoro::Task<SourceResultBean> upload = repository.uploadFileToService(path, true);
    const SourceResultBean answer = co_await std::move(upload);
    if (!answer.fullUrl || answer.fullUrl->isEmpty())
        co_return;
    // Stored at once: the "me" tab shows it even when the avatar change fails.
    UserData::instance().setStringValue(PrefKeys::avatar, *answer.fullUrl);
    if (!self)
        co_return;
    // Shown with the next redraw; the answer of the avatar change notifies.
    m_avatarUrl = *answer.fullUrl;
    // The avatar change needs the resource's id; without one the new picture stays in the
    // preferences and in m_avatarUrl only. The change is spawned, so this task ends without
    // waiting for it.
    if (answer.id && !answer.id->isEmpty())
        AppZone::spawn(editUserIcon(*answer.id));
}

QCoro::Task<> EditProfileViewModel::editUserIcon(QString resourceId)
{
    QPointer<EditProfileViewModel> self(this);
    AccountRepository repository;
    // The repository stores a profile that has an id itself.
    QCoro::Task<UserInfoBean> request = repository.editUserIcon({{u"avatarResourceId"_s, resourceId}});
    const UserInfoBean profile = co_await std::move(request);
    if (!self || !profile.id)
        co_return;
    // Replaces the upload's URL with the one in the answered profile; the signal then makes QML
    // read it.
    m_avatarUrl = profile.avatarFullUrlValue();
    Q_EMIT changed();
}
