#pragma once

#include "nav/RouteEntry.h"
#include "vm/home/RecommendTagsViewModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The tag picker sheet's state: reads the opener's map once, pages on
// scrolling to the end of the chips, and closes with the chosen tag.
class RecommendTagsDialogState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    Q_PROPERTY(RecommendTagsViewModel *viewModel READ viewModel CONSTANT)
public:
    explicit RecommendTagsDialogState(QObject *parent = nullptr);

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    RecommendTagsViewModel *viewModel() { return &m_viewModel; }

    void classBegin() override {}
    void componentComplete() override;

    // The opener's map: "id" (a text), "data" (a list of tags), "SkipCount" (an integer).
    void applyArguments(const QVariant &arguments);

    // Every change of the chip area's scroll position.
    Q_INVOKABLE void onScroll(qreal offset, qreal maxExtent);
    // {"id", "data", "SkipCount"}; invalid while nothing is selected.
    QVariant confirmResult() const;
    // Closes with confirmResult(); false (and stays open) with nothing selected.
    Q_INVOKABLE bool confirm();
    // Closes with no value.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void routeChanged();

private:
    QPointer<RouteEntry> m_route;
    RecommendTagsViewModel m_viewModel;
    bool m_applied = false;
};

// A list of hot tags from a variant, as routes and dialog results carry it:
// the list itself, or a variant list of tags only (anything else is no list).
std::optional<QList<RecommendHotTagBean>> hotTagsOf(const QVariant &value);
