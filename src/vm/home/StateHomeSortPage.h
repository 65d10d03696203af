#pragma once

#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class HomeSortViewModel;
class PagedListModel;

// The category tab's page state: the paged grid of the selected category's
// programmes. Answers for an earlier selection or an earlier request are
// dropped by the request key and the request serial.
class StateHomeSortPage : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(HomeSortViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)
    Q_PROPERTY(PagedListModel *pagingController READ pagingController CONSTANT)
public:
    static constexpr int kPageSize = 20;

    explicit StateHomeSortPage(QObject *parent = nullptr);
    ~StateHomeSortPage() override;

    HomeSortViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(HomeSortViewModel *viewModel);
    PagedListModel *pagingController() const { return m_paging; }
    int requestSerial() const { return m_requestSerial; }
    int shownIndex() const { return m_shownIndex; }

    void classBegin() override {}
    void componentComplete() override;

    // The layout rules by window width.
    Q_INVOKABLE static double columnWidth(double width);
    Q_INVOKABLE static int gridColumns(double width);
    Q_INVOKABLE static double gridSpacing(double width);
    Q_INVOKABLE static double gridSideMargin(double width);

    // The search pill and a programme cell.
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openProgramme(const QString &programmeId);

Q_SIGNALS:
    void viewModelChanged();

private:
    void start();
    QString categoryKey(int index) const;
    void onViewModelChanged();
    void fetchPage(int key);
    QCoro::Task<> fetchPageTask(int key);
    QCoro::Task<> askCategories();

    QPointer<HomeSortViewModel> m_viewModel;
    PagedListModel *m_paging = nullptr;
    std::optional<QString> m_requestKey;
    int m_shownIndex = 0;
    int m_requestSerial = 0;
    bool m_started = false;
    bool m_categoriesAsked = false;
    QMetaObject::Connection m_viewModelConnection;
    StateEx m_stateEx{QStringLiteral("HomeSortPage")};
};
