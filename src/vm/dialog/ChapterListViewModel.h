#pragma once

#include "bean/PlayHistoryBean.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The play-list sheet: which tab is shown and the listener's recent history.
// A reload started while another is in flight replaces it: the older answer
// is dropped, so the list holds one answer.
class ChapterListViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QVariantList historyList READ historyValues NOTIFY changed)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY changed)

public:
    explicit ChapterListViewModel(QObject *parent = nullptr);

    int tabIndex() const { return m_tabIndex; }
    int page() const { return m_page; }
    bool isLoading() const { return m_isLoading; }
    bool hasError() const { return m_hasError; }
    QString errorMessage() const { return m_errorMessage; }
    const QList<PlayHistoryBean> &historyList() const { return m_historyList; }
    QVariantList historyValues() const;
    int historyCount() const { return int(m_historyList.size()); }

    Q_INVOKABLE void changeTabIndexValue(int index);
    QCoro::Task<> queryPlayHistoryList();
    QCoro::Task<> refreshPlayHistoryList();
    Q_INVOKABLE void refresh();
    // The first entry of the episode, 0 for none.
    Q_INVOKABLE int finderHistoryBeanIndex(const QString &episodeId) const;

    // A history row's tap: replays audio (waiting dialog, 3-s limit, closes the
    // sheet) or opens another kind at its saved position.
    QCoro::Task<> openHistoryEntry(int index);
    Q_INVOKABLE void historyTapped(int index);

    // Tests: the answer of the history request raises instead (once).
    void failNextQueryForTest(const QString &text) { m_failNext = text; }
    // Tests: the next replay of a history entry raises this text instead.
    void failNextReplayForTest(const QString &text) { m_failNextReplay = text; }

Q_SIGNALS:
    void changed();

private:
    int m_tabIndex = 0;
    int m_page = 0;
    bool m_isLoading = false;
    bool m_hasError = false;
    QString m_errorMessage;
    QList<PlayHistoryBean> m_historyList;
    quint64 m_reload = 0;
    QString m_failNext;
    QString m_failNextReplay;
};
