/*
 * Runs a feedback form: its description, pictures and chosen type, the submit, and the question
 * asked before leaving. A submit uploads the pictures one by one, collects their ids, adds them to
 * the form's parameters and closes the page with true when the answer carries an id. The slow
 * steps are coroutines that can outlive the form, so each holds the shared m_alive flag and tests
 * it after a wait before touching members. m_submitting and m_backInFlight keep a second tap from
 * starting the same flow twice.
 */
#include "vm/common/FeedbackBaseViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/GlobalLoader.h"
#include "base/GlobalLoaderHold.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "repository/ResourceRepository.h"
#include "utils/AppUtils.h"
#include "vm/common/CarmeGalleryViewModel.h"
#include "vm/common/LoginCheckUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

const QString FeedbackBaseViewModel::kExitDialogQml = u"dialog/FeedbackExitDialog.qml"_s;

namespace {
// Shared by the loader of the whole submit and by the progress text of each picture.
constexpr int kLoaderSeconds = 120;
} // namespace

// defaultType is an index into typeList, the same kind of value addCheckTypeList stores.
FeedbackBaseViewModel::FeedbackBaseViewModel(const QString &pageType, QStringList typeList, int defaultType,
                                             QObject *parent)
    : QObject(parent)
    , m_stateEx(pageType)
    , m_typeList(std::move(typeList))
    , m_checkTypeList{defaultType}
{
}

FeedbackBaseViewModel::~FeedbackBaseViewModel()
{
    *m_alive = false;
    // The form goes away during its submit: the loader goes with it, not
    // when the upload or the request ends.
    if (const std::shared_ptr<GlobalLoaderHold> loader = m_loader.lock())
        loader->release();
}

void FeedbackBaseViewModel::setRoute(RouteEntry *route)
{
    // Setting the same route again must not read its argument a second time, which could overwrite
    // what the user has changed since.
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
    if (route)
        readArgument(route->argument().toMap());
    Q_EMIT changed();
}

void FeedbackBaseViewModel::addPicPathToList(const QString &path)
{
    // New pictures go to the front, so the empty entry that stands for the add slot stays last.
    // With a limit of three, [b, a, ""] becomes [c, b, a, ""], is one too long and loses the slot.
    m_picPaths.prepend(path);
    // The third picture takes the add slot's place.
    if (m_picPaths.size() > kMaxPictures && m_picPaths.constLast().isEmpty())
        m_picPaths.removeLast();
    Q_EMIT changed();
}

void FeedbackBaseViewModel::deletePic(const QString &path)
{
    m_picPaths.removeOne(path);
    // Restores the add slot once there is room, but never a second one: [c, b, a] without c
    // becomes [b, a, ""], while [a, ""] without a is already [""].
    if (m_picPaths.size() <= kMaxPictures && (m_picPaths.isEmpty() || !m_picPaths.constLast().isEmpty()))
        m_picPaths.append(QString());
    Q_EMIT changed();
}

void FeedbackBaseViewModel::addCheckTypeList(int index)
{
    if (index < 0 || index >= m_typeList.size())
        return;
    // The list holds one choice at a time; a new one replaces the old.
    m_checkTypeList.clear();
    m_checkTypeList.append(index);
    Q_EMIT changed();
}

void FeedbackBaseViewModel::commitFeedback()
{
    AppZone::spawn(commitFlow());
}

QCoro::Task<> FeedbackBaseViewModel::commitFlow()
{
    // These checks run before m_submitting is set, so their early returns have nothing to undo.
    if (m_description.isEmpty()) {
        AppUtils::instance().showToast(u"未输入问题描述"_s);
        co_return;
    }
    if (!LoginCheckUtils::instance().isUserLoggedIn()) {
        AppUtils::instance().showToast(u"请先登录后再提交反馈"_s);
        co_return;
    }
    // A second tap while the first submit runs would upload every picture
    // again into the same id list and send the feedback twice.
    if (m_submitting)
        co_return;
    m_submitting = true;
    // A shared copy of the flag: the destructor sets it to false, and this flow can still read it
    // after the form is gone.
    const std::shared_ptr<bool> alive = m_alive;
    // Hidden on every way out of this flow, the page closing included.
    const auto loader = std::make_shared<GlobalLoaderHold>(kLoaderSeconds, u"正在提交反馈..."_s);
    // The flow owns the hold and the member only observes it, which lets the destructor release
    // the loader early.
    m_loader = loader;
    try {
        // A retry after a failure must not send the ids of the earlier attempt as well.
        m_resourceIds.clear();
        auto uploads = uploadImages();
        co_await uploads;
        if (!*alive)
            co_return;
        // Built only after the uploads, when the id list is complete. Values inserted later
        // replace earlier ones under the same key, so the platform entries win.
        QJsonObject params = buildSubmitParams();
        params.insert(u"resourceIds"_s, QJsonArray::fromStringList(m_resourceIds));
        addPlatformInfo(params);
        auto submit = submitFeedback(params);
        const std::optional<QString> answerId = co_await submit;
        // Released before the alive test, so the loader is gone by the time a result toast or the
        // closing page appears.
        loader->release();
        if (!*alive)
            co_return;
        // Cleared on failure too: the form stays open with its content and can be submitted again.
        m_submitting = false;
        if (isSubmitSuccess(answerId)) {
            AppUtils::instance().showToast(u"反馈成功"_s);
            closeWithSuccess();
        } else {
            AppUtils::instance().showToast(u"反馈失败"_s);
        }
    } catch (...) {
        loader->release();
        // The flag is a member and needs a living form; the toast does not, so it appears even
        // after the form has closed.
        if (*alive)
            m_submitting = false;
        AppUtils::instance().showToast(u"提交失败: "_s + describeException(std::current_exception()));
    }
}

void FeedbackBaseViewModel::closeWithSuccess()
{
    // A dialog over the form (the exit question, asked while the request was
    // out) is closed as dismissed first: the pop below would otherwise answer
    // it with "true", taken as "确认退出", and the form would close without
    // its result.
    if (Navigator *navigator = NavigateUtils::instance().navigator()) {
        while (RouteEntry *overlay = navigator->topOverlay())
            navigator->dismissOverlay(overlay);
    }
    // If the form has already been closed, a pop would take away whichever page is now on top.
    if (m_route && m_route->isOpen())
        NavigateUtils::instance().pop(true);
}

QCoro::Task<> FeedbackBaseViewModel::uploadImages()
{
    const std::shared_ptr<bool> alive = m_alive;
    // A copy without the add slot, so pictures added or removed during the upload change neither
    // the loop nor the count.
    const QStringList pictures = [this] {
        QStringList out = m_picPaths;
        out.removeAll(QString());
        return out;
    }();
    const qsizetype n = pictures.size();
    ResourceRepository repository;
    for (qsizetype i = 0; i < n; ++i) {
        // A single picture keeps the general submit text. With three, the texts run from 1/3 to
        // 3/3, and each replaces the previous loader.
        if (n > 1) {
            GlobalLoader::instance().hide();
            GlobalLoader::instance().show(kLoaderSeconds,
                                          u"上传图片 %1/%2..."_s.arg(i + 1).arg(n));
        }
        auto upload = repository.uploadFileToService(pictures.at(i), false);
        const SourceResultBean answer = co_await upload;
        if (!*alive)
            co_return;
        const QString id = answer.idValue();
        // An empty id ends the whole submit: the exception skips the remaining pictures and
        // reaches the catch block of commitFlow.
        if (id.isEmpty())
            throw AppError(u"Exception: 图片上传失败"_s);
        m_resourceIds.append(id);
    }
}

void FeedbackBaseViewModel::addPlatformInfo(QJsonObject &params) const
{
    params.insert(u"platformType"_s, 0);
    params.insert(u"appVersion"_s, AppUtils::platformAppVersion());
}

bool FeedbackBaseViewModel::isSubmitSuccess(const std::optional<QString> &answerId)
{
    // An absent and an empty answer id both count as failure.
    return answerId.has_value() && !answerId->isEmpty();
}

void FeedbackBaseViewModel::choosePicture()
{
    AppZone::spawn(chooseFlow());
}

QCoro::Task<> FeedbackBaseViewModel::chooseFlow()
{
    const std::shared_ptr<bool> alive = m_alive;
    auto chooser = CarmeGalleryViewModel::pickPicture();
    const std::optional<QString> path = co_await chooser;
    if (!*alive)
        co_return;
    // No path means nothing was picked, and the list stays as it is.
    if (path)
        addPicPathToList(*path);
}

bool FeedbackBaseViewModel::hasUnsavedContent() const
{
    if (!m_description.isEmpty())
        return true;
    // Skips the empty add slot, which is no content. A changed type alone does not count as
    // unsaved.
    return std::any_of(m_picPaths.cbegin(), m_picPaths.cend(), [](const QString &p) { return !p.isEmpty(); });
}

QCoro::Task<bool> FeedbackBaseViewModel::handleBackPressed()
{
    if (!hasUnsavedContent())
        co_return true;
    const std::shared_ptr<bool> alive = m_alive;
    auto dialog = NavigateUtils::instance().showOverlay(kExitDialogQml, {}, OverlayOptions{.dismissible = false});
    const QVariant closing = co_await dialog;
    // False keeps the caller from popping a page on behalf of a form that no longer exists.
    if (!*alive)
        co_return false;
    // Only a real boolean true means leave; a dialog closed with any other value keeps the form
    // open.
    const bool leave = closing.typeId() == QMetaType::Bool && closing.toBool();
    if (leave && !m_description.isEmpty()) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(m_description);
        AppUtils::instance().showToast(u"内容已复制到剪贴板"_s);
    }
    co_return leave;
}

void FeedbackBaseViewModel::back()
{
    // A second back while the exit dialog is up must not stack another one.
    if (m_backInFlight)
        return;
    AppZone::spawn(backFlow());
}

QCoro::Task<> FeedbackBaseViewModel::backFlow()
{
    const std::shared_ptr<bool> alive = m_alive;
    // Stays set while the dialog waits for its answer, which is what back() tests.
    m_backInFlight = true;
    auto guard = handleBackPressed();
    const bool leave = co_await guard;
    if (!*alive)
        co_return;
    m_backInFlight = false;
    // The route is tested again because a submit may have closed the form while the question was
    // up. This pop carries no result, unlike the one after a successful submit.
    if (leave && m_route && m_route->isOpen())
        NavigateUtils::instance().pop();
}

void FeedbackBaseViewModel::checkLoginAfterFirstFrame()
{
    // A form closed before its first frame asks nothing.
    if (!m_route || !m_route->isOpen())
        return;
    // Only an early prompt: commitFlow tests the login again before it sends anything.
    if (!LoginCheckUtils::instance().isUserLoggedIn())
        LoginCheckUtils::instance().checkLoginForFeedback();
}
