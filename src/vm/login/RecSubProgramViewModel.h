#pragma once

#include "nav/StateHelper.h"
#include "vm/common/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The recommended programmes after registration, each subscribed or
// unsubscribed with one tap; the ids subscribed here are the filled pills.
class RecSubProgramViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(RecordListModel *programmes READ programmes CONSTANT)
    Q_PROPERTY(QStringList subscribedIds READ subscribedIds NOTIFY changed)
public:
    explicit RecSubProgramViewModel(QObject *parent = nullptr);
    ~RecSubProgramViewModel() override;

    void classBegin() override {}
    void componentComplete() override;

    RecordListModel *programmes() { return &m_programmes; }
    QStringList subscribedIds() const { return m_subscribedIds; }

    QCoro::Task<> queryRecommend();
    // Subscribes or unsubscribes by the pill's state; the pill changes only
    // on a true answer.
    QCoro::Task<> addOrCancelPodcast(QString id);
    Q_INVOKABLE void togglePodcast(const QString &id);
    // "跳过" and "进入首页": the home frame becomes the only page.
    Q_INVOKABLE void goHome();

Q_SIGNALS:
    void changed();

private:
    RecordListModel m_programmes;
    QStringList m_subscribedIds;
    StateEx m_stateEx{QStringLiteral("RecSubProgramPage")};
};
