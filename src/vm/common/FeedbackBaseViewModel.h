#pragma once

#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class GlobalLoaderHold;

// What the two feedback forms share: the description, up to three pictures
// (newest first, the empty entry being the add slot), the kind selection, the
// whole submit with its picture uploads, and the guard against leaving with
// unsaved content. A form adds its kinds, its own request fields and the call
// that sends them.
class FeedbackBaseViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A feedback form creates its own view model")
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    // Typing stores the text without a notification, so the input is never
    // rewritten under the caret.
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QStringList picPaths READ picPaths NOTIFY changed)
    Q_PROPERTY(QStringList resourceIds READ resourceIds NOTIFY changed)
    Q_PROPERTY(QStringList typeList READ typeList CONSTANT)
    Q_PROPERTY(QList<int> checkTypeList READ checkTypeList NOTIFY changed)
public:
    static constexpr int kMaxPictures = 3;
    static const QString kExitDialogQml;

    ~FeedbackBaseViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);

    QString description() const { return m_description; }
    void setDescription(const QString &text) { m_description = text; }
    QStringList picPaths() const { return m_picPaths; }
    QStringList resourceIds() const { return m_resourceIds; }
    QStringList typeList() const { return m_typeList; }
    QList<int> checkTypeList() const { return m_checkTypeList; }
    int selectedType() const { return m_checkTypeList.isEmpty() ? -1 : m_checkTypeList.constFirst(); }

    Q_INVOKABLE void addPicPathToList(const QString &path);
    Q_INVOKABLE void deletePic(const QString &path);
    // One kind is always selected; tapping the selected one keeps it.
    Q_INVOKABLE void addCheckTypeList(int index);

    // "提交": runs the submit without waiting for it.
    Q_INVOKABLE void commitFeedback();
    QCoro::Task<> commitFlow();

    // The grid's add cell: the picture chooser; a picked picture is added,
    // a chooser closed without one changes nothing.
    Q_INVOKABLE void choosePicture();

    Q_INVOKABLE bool hasUnsavedContent() const;
    // True when the page may close; asks first when there is something to lose.
    QCoro::Task<bool> handleBackPressed();
    // The back arrow and the window's back action: the guard, then the close.
    Q_INVOKABLE void back();

    // The page after its first frame: the sign-in choice when signed out. The
    // form stays open under it; a submit while signed out is refused anyway.
    Q_INVOKABLE void checkLoginAfterFirstFrame();

    // The form's own request fields; "text" first.
    virtual QJsonObject buildSubmitParams() const = 0;

Q_SIGNALS:
    void changed();
    void routeChanged();

protected:
    FeedbackBaseViewModel(const QString &pageType, QStringList typeList, int defaultType,
                          QObject *parent = nullptr);

    // Sends the request; gives the id of the answer's record (none when the
    // request failed).
    virtual QCoro::Task<std::optional<QString>> submitFeedback(QJsonObject params) = 0;
    // Reads the route's argument once the page hands it over.
    virtual void readArgument(const QVariantMap &) {}

private:
    QCoro::Task<> uploadImages();
    QCoro::Task<> chooseFlow();
    QCoro::Task<> backFlow();
    void addPlatformInfo(QJsonObject &params) const;
    void closeWithSuccess();
    static bool isSubmitSuccess(const std::optional<QString> &answerId);

    StateEx m_stateEx;
    QPointer<RouteEntry> m_route;
    QString m_description;
    QStringList m_picPaths{QString()};
    QStringList m_resourceIds;
    const QStringList m_typeList;
    QList<int> m_checkTypeList;
    bool m_backInFlight = false;
    bool m_submitting = false;
    // Set when the object dies, so a suspended flow stops instead of touching it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The submit's loader while the submit runs (the flow owns it).
    std::weak_ptr<GlobalLoaderHold> m_loader;
};
