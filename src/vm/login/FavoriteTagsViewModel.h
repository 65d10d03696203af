#pragma once

#include "nav/StateHelper.h"
#include "vm/common/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// "请选择喜欢的类型标签": the hot tags as a cloud; the chosen ids, in the
// order of choosing, go to the server on "下一步".
class FavoriteTagsViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(RecordListModel *tags READ tags CONSTANT)
    Q_PROPERTY(QStringList checkedIds READ checkedIds NOTIFY changed)
public:
    static constexpr int kTagCount = 100;

    explicit FavoriteTagsViewModel(QObject *parent = nullptr);
    ~FavoriteTagsViewModel() override;

    void classBegin() override {}
    void componentComplete() override;

    RecordListModel *tags() { return &m_tags; }
    QStringList checkedIds() const { return m_checkedIds; }

    QCoro::Task<> queryRegisterHotTags();
    // Toggles one tag id ("" for a tag without one).
    Q_INVOKABLE void addCheckedToList(const QString &id);
    // Sends the chosen ids, even none.
    QCoro::Task<> addHotTagLabel();
    // "下一步": the ids go out without waiting, the programmes page opens at once.
    Q_INVOKABLE void next();
    // "跳过": the programmes page, nothing sent.
    Q_INVOKABLE void skip();

Q_SIGNALS:
    void changed();

private:
    RecordListModel m_tags;
    QStringList m_checkedIds;
    StateEx m_stateEx{QStringLiteral("FavoriteTagsPage")};
};
