#include "bean/BannerBean.h"
#include "bean/BeanVariant.h"
#include "bean/CategoryBean.h"
#include "bean/HomeCategoryBean.h"
#include "bean/HomeTopBean.h"
#include "bean/JsonReader.h"
#include "bean/MsgCountBean.h"
#include "bean/RecommendHotTagBean.h"
#include "bean/UpdateVersionBean.h"

using namespace Qt::StringLiterals;

BannerBean BannerBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "BannerBean"_L1);
    BannerBean b;
    b.contentType = r.integer("contentType"_L1);
    b.contentId = r.text("contentId"_L1);
    b.imageFullUrl = r.text("imageFullUrl"_L1);
    b.link = r.text("link"_L1);
    b.title = r.text("title"_L1);
    b.id = r.text("id"_L1);
    r.checkTexts({"imageUrl"_L1, "imageUrlSmall"_L1, "imageUrlLarge"_L1, "description"_L1});
    return b;
}

// The members a category record reads and does not keep; HomeTopBean also
// reads "creationTime".
static void checkCategoryMembers(const JsonReader &r)
{
    r.checkTexts({"description"_L1, "logo"_L1, "banner"_L1, "playerCountStr"_L1, "parentId"_L1,
                  "lastModificationTime"_L1, "lastModifierId"_L1, "creatorId"_L1});
    r.checkIntegers({"categoryType"_L1, "rank"_L1, "likedCount"_L1, "sharedCount"_L1, "categoryLevelType"_L1,
                     "oldCategoryId"_L1});
    r.checkBooleans({"hidden"_L1, "home"_L1, "top"_L1});
}

HomeTopBean HomeTopBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "HomeTopBean"_L1);
    HomeTopBean b;
    b.name = r.text("name"_L1);
    b.id = r.text("id"_L1);
    checkCategoryMembers(r);
    r.checkTexts({"creationTime"_L1});
    return b;
}

CategoryBean CategoryBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "CategoryBean"_L1);
    CategoryBean b;
    b.name = r.text("name"_L1);
    b.id = r.text("id"_L1);
    checkCategoryMembers(r);
    return b;
}

HomeCategoryBean HomeCategoryBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "HomeCategoryBean"_L1);
    HomeCategoryBean b;
    b.category = r.record<CategoryBean>("category"_L1);
    b.albums = r.list<AlbumBean>("albums"_L1); // null or not an array: none
    return b;
}

QVariantList HomeCategoryBean::albumsValue() const
{
    return toVariantList(albums);
}

RecommendHotTagBean RecommendHotTagBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "RecommendHotTagBean"_L1);
    RecommendHotTagBean b;
    b.name = r.text("name"_L1);
    b.id = r.text("id"_L1);
    r.checkTexts({"description"_L1});
    return b;
}

MsgCountBean MsgCountBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "MsgCountBean"_L1);
    MsgCountBean b;
    b.count = r.integer("count"_L1);
    return b;
}

UpdateVersionBean UpdateVersionBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "UpdateVersionBean"_L1);
    UpdateVersionBean b;
    b.releaseNotes = r.text("releaseNotes"_L1);
    b.versionNumber = r.text("versionNumber"_L1);
    b.versionCode = r.integer("versionCode"_L1);
    b.forceUpdate = r.boolean("forceUpdate"_L1);
    b.id = r.text("id"_L1);
    r.checkTexts({"description"_L1, "releaseDate"_L1, "apkUrl"_L1, "appStoreUrl"_L1});
    r.checkIntegers({"platformType"_L1});
    return b;
}
