#include "vm/home/StateHomeSortPage.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "nav/NavigateUtils.h"
#include "vm/common/PagedListModel.h"
#include "vm/home/HomeSortViewModel.h"

using namespace Qt::StringLiterals;

StateHomeSortPage::StateHomeSortPage(QObject *parent) : QObject(parent), m_paging(new PagedListModel(this))
{
    m_paging->setPageSize(kPageSize);
    m_paging->setPageRequestListener([this](int key) { fetchPage(key); });
}

StateHomeSortPage::~StateHomeSortPage()
{
    // The view model belongs to the frame and outlives the page.
    disconnect(m_viewModelConnection);
}

void StateHomeSortPage::setViewModel(HomeSortViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    m_viewModel = viewModel;
    Q_EMIT viewModelChanged();
}

void StateHomeSortPage::componentComplete()
{
    // In the next turn, once the page's view model binding has settled.
    QMetaObject::invokeMethod(this, &StateHomeSortPage::start, Qt::QueuedConnection);
}

void StateHomeSortPage::start()
{
    if (!m_viewModel || m_started)
        return;
    m_started = true;
    m_viewModelConnection =
        connect(m_viewModel, &HomeSortViewModel::changed, this, &StateHomeSortPage::onViewModelChanged);
    // The recommend entry's page 0 needs no category list: both load at once.
    AppZone::spawn(askCategories());
    // A page made again over a view model with another selection shows it.
    onViewModelChanged();
}

QString StateHomeSortPage::categoryKey(int index) const
{
    if (index == 0)
        return u"recommend"_s;
    if (!m_viewModel || index < 0 || index >= m_viewModel->allCategoryList().size())
        return {};
    return m_viewModel->allCategoryList().at(index).idValue();
}

void StateHomeSortPage::onViewModelChanged()
{
    if (!m_viewModel || m_viewModel->selectedIndex() == m_shownIndex)
        return;
    m_shownIndex = m_viewModel->selectedIndex();
    m_requestKey.reset();
    ++m_requestSerial;
    QMetaObject::invokeMethod(m_paging, &PagedListModel::refresh, Qt::QueuedConnection);
}

QCoro::Task<> StateHomeSortPage::askCategories()
{
    QPointer<StateHomeSortPage> self(this);
    m_categoriesAsked = true;
    auto request = m_viewModel->queryAllCategoryList();
    co_await request;
    if (self)
        self->m_categoriesAsked = false;
}

void StateHomeSortPage::fetchPage(int key)
{
    AppZone::spawn(fetchPageTask(key));
}

QCoro::Task<> StateHomeSortPage::fetchPageTask(int key)
{
    QPointer<StateHomeSortPage> self(this);
    QPointer<HomeSortViewModel> vm(m_viewModel);
    if (!vm)
        co_return;
    // The categories failed to arrive (an offline start): the grid's first page
    // asks for them again, so the listener is not left with "推荐节目" alone.
    if (key == 0 && vm->categoryListMissing() && !m_categoriesAsked)
        AppZone::spawn(askCategories());
    const int serial = ++m_requestSerial;
    const int index = vm->selectedIndex();
    const QString requestKey = categoryKey(index);
    m_requestKey = requestKey;

    QVariantMap params{{u"SkipCount"_s, key * kPageSize}, {u"MaxResultCount"_s, kPageSize}};
    if (index != 0)
        params.insert(u"CategoryId"_s, requestKey);
    QList<PodcastBean> programmes;
    std::optional<QString> error;
    try {
        auto request = index == 0 ? vm->fetchRecommendPodcastList(params) : vm->fetchContentListByCategory(params);
        programmes = co_await request;
    } catch (const AppError &e) {
        error = e.message();
    }
    // Only the latest request for the category still selected may change the grid.
    if (!self || !vm || m_requestKey != categoryKey(vm->selectedIndex()) || serial != m_requestSerial)
        co_return;
    if (error) {
        m_paging->setError(*error);
        co_return;
    }
    QVariantList records;
    for (const PodcastBean &programme : programmes)
        records.append(QVariant::fromValue(programme));
    if (programmes.size() >= kPageSize)
        m_paging->appendPage(records, key + 1);
    else
        m_paging->appendLastPage(records);
}

double StateHomeSortPage::columnWidth(double width)
{
    if (width < 400)
        return 70;
    if (width < 600)
        return width * 0.2;
    if (width < 800)
        return 110;
    return 120;
}

int StateHomeSortPage::gridColumns(double width)
{
    return width >= 600 ? 3 : 2;
}

double StateHomeSortPage::gridSpacing(double width)
{
    return width >= 600 ? 10 : 8;
}

double StateHomeSortPage::gridSideMargin(double width)
{
    return width >= 600 ? 8 : 4;
}

void StateHomeSortPage::openSearch()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/search/type"_s));
}

void StateHomeSortPage::openProgramme(const QString &programmeId)
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/program/details"_s, QVariantMap{{u"CategoryId"_s, programmeId}}));
}
