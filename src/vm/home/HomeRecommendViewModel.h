#pragma once

#include "bean/AudioBean.h"
#include "bean/BannerBean.h"
#include "bean/HomeCategoryBean.h"
#include "bean/HomeTopBean.h"
#include "bean/RecommendHotTagBean.h"
#include "bean/UpdateVersionBean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <exception>
#include <functional>
#include <optional>

// The recommend tab's data (slot 0 of the home frame): top tabs, banners, the
// featured category and the sections, today's covers, the hot tags with the
// selected tag's episodes, the message count, one shared error state, and the
// automatic version check. Created once by the frame; the tab page reads it.
// One `changed` signal is the notification.
class HomeRecommendViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by StateHomeParentPage")
    Q_PROPERTY(int msgCount READ msgCount NOTIFY changed)
    Q_PROPERTY(QString selectedTabId READ selectedTabId NOTIFY changed)
    Q_PROPERTY(QString monthStr READ monthStr NOTIFY changed)
    Q_PROPERTY(QString dayStr READ dayStr NOTIFY changed)
    Q_PROPERTY(QVariantList bannerList READ bannerListVariant NOTIFY changed)
    Q_PROPERTY(int tagSkipCount READ tagSkipCount NOTIFY changed)
    Q_PROPERTY(QVariantList topTabList READ topTabListVariant NOTIFY changed)
    Q_PROPERTY(QVariantList categoryList READ categoryListVariant NOTIFY changed)
    Q_PROPERTY(QVariantList hotTagList READ hotTagListVariant NOTIFY changed)
    Q_PROPERTY(QVariantList tagEpisodeList READ tagEpisodeListVariant NOTIFY changed)
    Q_PROPERTY(QString todayCover1 READ todayCover1 NOTIFY changed)
    Q_PROPERTY(QString todayCover2 READ todayCover2 NOTIFY changed)
    Q_PROPERTY(QString todayCover3 READ todayCover3 NOTIFY changed)
    Q_PROPERTY(QString todayCover4 READ todayCover4 NOTIFY changed)
    Q_PROPERTY(QString selectedTagId READ selectedTagId NOTIFY changed)
    Q_PROPERTY(bool hasFeaturedCategory READ hasFeaturedCategory NOTIFY changed)
    Q_PROPERTY(HomeCategoryBean featuredCategory READ featuredCategoryValue NOTIFY changed)
    Q_PROPERTY(QVariantList featuredAlbumList READ featuredAlbumListVariant NOTIFY changed)
    Q_PROPERTY(bool isInitialLoading READ isInitialLoading NOTIFY changed)
    Q_PROPERTY(bool isError READ isError NOTIFY changed)
    Q_PROPERTY(QString errorMsg READ errorMsg NOTIFY changed)
    Q_PROPERTY(bool isCategoryLoading READ isCategoryLoading NOTIFY changed)
    // The selected tab's sections (the featured one with them) did not load:
    // their place shows the error with 重试 instead of nothing.
    Q_PROPERTY(bool sectionsFailed READ sectionsFailed NOTIFY changed)
    Q_PROPERTY(bool isTagLoading READ isTagLoading NOTIFY changed)
    Q_PROPERTY(int requestCounter READ requestCounter NOTIFY changed)
    Q_PROPERTY(int currentRequestId READ currentRequestId NOTIFY changed)
    Q_PROPERTY(bool pendingUpdateDialog READ pendingUpdateDialog NOTIFY changed)
public:
    explicit HomeRecommendViewModel(QObject *parent = nullptr);
    ~HomeRecommendViewModel() override;

    // ---- fields ----
    int msgCount() const { return m_msgCount; }
    QString selectedTabId() const { return m_selectedTabId; }
    QString monthStr() const { return m_monthStr; }
    QString dayStr() const { return m_dayStr; }
    QList<BannerBean> bannerList() const { return m_bannerList; }
    QVariantList bannerListVariant() const;
    int tagSkipCount() const { return m_tagSkipCount; }
    QList<HomeTopBean> topTabList() const { return m_topTabList; }
    QVariantList topTabListVariant() const;
    QList<HomeCategoryBean> categoryList() const { return m_categoryList; }
    QVariantList categoryListVariant() const;
    QList<RecommendHotTagBean> hotTagList() const { return m_hotTagList; }
    QVariantList hotTagListVariant() const;
    QList<AudioBean> tagEpisodeList() const { return m_tagEpisodeList; }
    QVariantList tagEpisodeListVariant() const;
    QString todayCover1() const { return m_todayCovers[0]; }
    QString todayCover2() const { return m_todayCovers[1]; }
    QString todayCover3() const { return m_todayCovers[2]; }
    QString todayCover4() const { return m_todayCovers[3]; }
    std::array<QString, 4> todayCovers() const { return m_todayCovers; }
    QString selectedTagId() const { return m_selectedTagId; }
    std::optional<HomeCategoryBean> featuredCategory() const { return m_featuredCategory; }
    bool hasFeaturedCategory() const { return m_featuredCategory.has_value(); }
    HomeCategoryBean featuredCategoryValue() const { return m_featuredCategory.value_or(HomeCategoryBean{}); }
    QList<AlbumBean> featuredAlbumList() const { return m_featuredAlbumList; }
    QVariantList featuredAlbumListVariant() const;
    bool isInitialLoading() const { return m_isInitialLoading; }
    bool isError() const { return m_isError; }
    QString errorMsg() const { return m_errorMsg; }
    bool isCategoryLoading() const { return m_isCategoryLoading; }
    bool sectionsFailed() const { return m_sectionsFailed; }
    bool isTagLoading() const { return m_isTagLoading; }
    int requestCounter() const { return m_requestCounter; }
    int currentRequestId() const { return m_currentRequestId; }
    std::optional<UpdateVersionBean> latestVersion() const { return m_latestVersion; }
    bool pendingUpdateDialog() const { return m_pendingUpdateDialog; }
    std::optional<QString> ignoredVersion() const { return m_ignoredVersion; }

    void setBannerList(const QList<BannerBean> &banners);

    // ---- initial load and its steps ----
    // The page's one-time start: the date, the six steps at once, then the
    // version check (only when none of them raised).
    Q_INVOKABLE void requestPermission();
    QCoro::Task<> initialLoad();
    struct PartsOutcome
    {
        std::exception_ptr failure; // the first error a part raised
    };
    QCoro::Task<PartsOutcome> loadParts(bool byItself);
    void setInitialLoading(bool loading);
    QCoro::Task<> queryDayData();
    QCoro::Task<> queryHomeTopTabData();
    QCoro::Task<> queryBannerData(QString topTabId = {});
    // Raises to its caller.
    QCoro::Task<> queryHomeBigCategoryData();
    // Raises to its caller.
    QCoro::Task<> queryTagLabelData();
    // Raises to its caller once the tag loading state has ended.
    QCoro::Task<> queryContentDataWithCheckedTag(QString tagId);
    Q_INVOKABLE void changeMineRecTabIndexValue(const QString &tagId);
    // background: the counts of the tab's first load, which nobody asked
    // for; a 401 on them does not open the login page.
    QCoro::Task<> queryMsgCount(bool background = false);
    QCoro::Task<> querySubscribeCount(bool background = false);

    // The unread-message count into msgCount; notifies. Leaves the tab's
    // error state alone; a failure reaches the caller.
    QCoro::Task<> queryMsgCountNoContext();
    // The subscription new-episode count (not kept on this tab); notifies.
    QCoro::Task<> querySubscribeCountNoContext();
    // The message count, then the subscription count, one after the other.
    QCoro::Task<> updateReadCount();
    Q_INVOKABLE void startUpdateReadCount();
    Q_INVOKABLE void startQueryMsgCountNoContext();

    // ---- top tabs ----
    Q_INVOKABLE void changeCheckedTabIndexValue(const QString &tabId);
    QCoro::Task<> loadTabData(QString tabId, int requestNo);
    QCoro::Task<> queryCategoryAndAlbumListByTab(QString categoryId, std::optional<int> requestId = std::nullopt);
    // The sections' "重试": the selected tab's sections only.
    Q_INVOKABLE void retrySections();
    Q_INVOKABLE void refreshDoSomething();

    // Takes back the tag sheet's result: {"id", "data", "SkipCount"}.
    Q_INVOKABLE void applyTagSheetResult(const QVariant &result);
    // The map the tag sheet opens with.
    Q_INVOKABLE QVariantMap tagSheetArguments() const;

    // ---- banners ----
    // Opens the target of the banner at index of bannerList (nothing outside it).
    Q_INVOKABLE void jumpBannerPage(int index);

    // ---- version check ----
    void loadIgnoredVersion();
    QCoro::Task<> queryNewAppVersion();
    // Shows the update dialog unless one of this view model is still open.
    Q_INVOKABLE void displayUpdateDialog();
    void ignoreCurrentVersion();
    bool updateDialogOpen() const { return m_updateDialogOpen; }
    // "1.4.4" → 144; a text that does not read as a whole number gives 0.
    static qint64 versionNumberOf(const QString &versionText);
    // The running app's version text; tests put their own in (null: the app's).
    static void setRunningVersionProvider(std::function<QString()> provider);
    static QString runningVersion();

Q_SIGNALS:
    void changed();

private:
    void setError(const QString &text);
    void clearError();
    bool isCurrent(int requestNo) const { return requestNo == m_currentRequestId; }
    QCoro::Task<> refreshStarted();
    // The six steps of the first load again, for a refresh of "推荐".
    QCoro::Task<> refreshRecommendTab();

    int m_msgCount = 0;
    QString m_selectedTabId;
    QString m_monthStr;
    QString m_dayStr;
    QList<BannerBean> m_bannerList;
    int m_tagSkipCount = 0;
    QList<HomeTopBean> m_topTabList;
    QList<HomeCategoryBean> m_categoryList;
    QList<RecommendHotTagBean> m_hotTagList;
    QList<AudioBean> m_tagEpisodeList;
    std::array<QString, 4> m_todayCovers;
    QString m_selectedTagId;
    std::optional<HomeCategoryBean> m_featuredCategory;
    QList<AlbumBean> m_featuredAlbumList;
    bool m_isInitialLoading = false;
    bool m_isError = false;
    QString m_errorMsg;
    bool m_isCategoryLoading = false;
    bool m_sectionsFailed = false;
    bool m_isTagLoading = false;
    int m_requestCounter = 0;
    // Requests of the tab's load that failed (server away, error answer);
    // a load that sees it grow shows the error view.
    int m_failedRequests = 0;
    int m_currentRequestId = 0;
    std::optional<UpdateVersionBean> m_latestVersion;
    bool m_pendingUpdateDialog = false;
    std::optional<QString> m_ignoredVersion;
    bool m_updateDialogOpen = false;
    bool m_permissionRequested = false;
    quint64 m_tagGeneration = 0;
    // Bumped when the object goes, so late callbacks of the update dialog see it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
