#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The app's small confirmation dialogs, shown through the navigation facade
// and awaited. A confirmation ends in true (confirmed), false (cancelled) or
// no value at all (closed by a click outside or Esc); openers act on true only.
class ConfirmDialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static ConfirmDialogs &instance();
    static ConfirmDialogs *create(QQmlEngine *, QJSEngine *);

    static const QString kDeleteConfirmQml;
    static const QString kCancelCollectionQml;
    static const QString kCleanTipsQml;
    static const QString kPermissionTipsQml;

    // "是否确定删除?"
    static QCoro::Task<std::optional<bool>> showDeleteConfirm();
    // "确认取消收藏吗？"
    static QCoro::Task<std::optional<bool>> showCancelCollection();
    // "是否要清空操作？"
    static QCoro::Task<std::optional<bool>> showCleanTips();
    // The camera permission explained before it is asked: {"cameraBackData": true}
    // after "下一步", nothing after "返回".
    static QCoro::Task<QVariant> showPermissionTips();

    // The answer of a confirmation overlay as an opener sees it.
    static std::optional<bool> confirmation(const QVariant &closingValue);

    // Width of the clearing dialog on a screen w wide: w − 60 below 600, 400
    // below 1200, else 450; never wider than w − 40 (that bound wins on a very
    // narrow screen) and otherwise at least 280.
    Q_INVOKABLE static double cleanTipsWidth(double screenWidth);

private:
    ConfirmDialogs() = default;
};
