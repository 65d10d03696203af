#pragma once

#include "bean/AudioBean.h"
#include "bean/SubPodcastBean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The subscription tab's data (slot 1 of the home frame): the programme strip
// and its selection. Created once by the frame; the tab page reads it.
class HomeSubscriptionViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by StateHomeParentPage")
    Q_PROPERTY(int checkSubIndex READ checkSubIndex WRITE setCheckSubIndex NOTIFY changed)
    Q_PROPERTY(QString checkedPodcastId READ checkedPodcastId NOTIFY changed)
    Q_PROPERTY(int lastBuiltIndex READ lastBuiltIndex WRITE setLastBuiltIndex NOTIFY changed)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // The last load of the programmes failed (not the same as having none).
    Q_PROPERTY(bool subListFailed READ subListFailed NOTIFY changed)
    Q_PROPERTY(QVariantList subList READ subListValue NOTIFY changed)
    Q_PROPERTY(int subCount READ subCount NOTIFY changed)
public:
    static constexpr int kPageSize = 20;
    static constexpr int kEpisodePageSize = 10;

    explicit HomeSubscriptionViewModel(QObject *parent = nullptr);

    int checkSubIndex() const { return m_checkSubIndex; }
    QString checkedPodcastId() const { return m_checkedPodcastId; }
    int lastBuiltIndex() const { return m_lastBuiltIndex; }
    QString userId() const { return m_userId; }
    bool isLoading() const { return m_isLoading; }
    bool subListFailed() const { return m_subListFailed; }
    const QList<SubPodcastBean> &subList() const { return m_subList; }
    QVariantList subListValue() const;
    int subCount() const { return int(m_subList.size()); }

    // Plain field writes, as the frame and the page make them (no notification).
    void setCheckSubIndex(int index) { m_checkSubIndex = index; }
    void setLastBuiltIndex(int index) { m_lastBuiltIndex = index; }
    void setUserId(const QString &userId) { m_userId = userId; }

    // Signed in ("token" set): userId from the preference "id"; otherwise no
    // user and an empty strip. Notifies.
    Q_INVOKABLE void checkLoginStatus();
    // Reloads the strip (first 20 programmes) and keeps the selection by
    // programme id where it can. Never raises: a failed list leaves the strip
    // empty and the selection as it was. Signed out (no "token") it asks
    // nothing: the list needs a sign-in. A background load (the one the tab
    // makes by itself at start) does not open the login page on a 401: the
    // tab shows its signed-out view instead.
    QCoro::Task<> queryMySubPodcastList(bool background = false);
    Q_INVOKABLE void startQueryMySubPodcastList(bool background = false);
    // One page of the selected programme's episodes from the offset; with no
    // selection the empty list at once. Any failure raises
    // "加载节目列表失败，请重试".
    QCoro::Task<QList<AudioBean>> fetchEpisodesByPage(int skipCount);
    // Selects a programme of the strip: the badge of the one left is cleared.
    // The selected index again changes nothing.
    Q_INVOKABLE void changeSubIndexValue(int index);

Q_SIGNALS:
    void changed();

private:
    int m_checkSubIndex = 0;
    QString m_checkedPodcastId;
    int m_lastBuiltIndex = -1;
    QString m_userId;
    bool m_isLoading = false;
    bool m_subListFailed = false;
    QList<SubPodcastBean> m_subList;
};
