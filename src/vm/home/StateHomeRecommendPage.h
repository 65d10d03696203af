#pragma once

#include "nav/StateHelper.h"
#include "vm/home/HomeRecommendViewModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The recommend tab page's state: its one-time start, the navigation of its
// controls, the tag rows' playback choice and the geometry the page draws
// (badge text, tab scrolling, today's covers).
class StateHomeRecommendPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeRecommendViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)
    Q_PROPERTY(QString playingEpisodeId READ playingEpisodeId NOTIFY playingEpisodeIdChanged)
public:
    explicit StateHomeRecommendPage(QObject *parent = nullptr);

    HomeRecommendViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(HomeRecommendViewModel *viewModel);
    // The audio service's current episode ("playingEpisodeId"); empty without one.
    QString playingEpisodeId() const;

    // The badge of the message button: none (empty) at 0 or less, "999+" from 1000.
    Q_INVOKABLE static QString badgeText(int count);
    // Offset that brings tab `index` into view, clamped to [0, maxOffset].
    Q_INVOKABLE static qreal tabScrollTarget(int index, qreal visibleWidth, qreal maxOffset);
    // 8 cards for 8 albums or more, else 6.
    Q_INVOKABLE static int sectionMaxItems(int albumCount);
    // The shown covers of today's card, left to right in drawing order: each a
    // map {"url", "x" (left edge within the stack), "d"}, later ones drawn
    // over earlier ones. The stack's right end is at x = stackWidth.
    Q_INVOKABLE static QVariantList coverSlots(const QStringList &covers, qreal cardWidth, qreal stackWidth);
    Q_INVOKABLE static qreal coverDiameter(qreal cardWidth);

    // Runs the initial load once for this page.
    Q_INVOKABLE void start();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openMessages();
    Q_INVOKABLE void openRoute(const QString &route);
    Q_INVOKABLE void openLookMore(const QString &categoryId, const QString &categoryName);
    Q_INVOKABLE void openTagSheet();
    Q_INVOKABLE void openTagEpisode(int index);
    // After every build: asks for the update dialog (after the frame) while one is due.
    Q_INVOKABLE void afterBuild();

Q_SIGNALS:
    void viewModelChanged();
    void playingEpisodeIdChanged();
    // The page asks the home frame for another slot (1 or 3).
    void slotRequested(int index);

private:
    QCoro::Task<> backToPage();
    QCoro::Task<> messages();
    QCoro::Task<> tagSheet();
    void watchAudioService();

    QPointer<HomeRecommendViewModel> m_viewModel;
    StateEx m_pageState{QStringLiteral("HomeRecommendPage")};
    bool m_started = false;
};
