// Records of the home screens: banners, categories, hot tags, counters and
// the latest version.
#include "bean/BannerBean.h"
#include "bean/BeanVariant.h"
#include "bean/CategoryBean.h"
#include "bean/HomeCategoryBean.h"
#include "bean/HomeTopBean.h"
#include "bean/JsonSchema.h"
#include "bean/MsgCountBean.h"
#include "bean/RecommendHotTagBean.h"
#include "bean/UpdateVersionBean.h"

using namespace Qt::StringLiterals;

BannerBean BannerBean::fromJson(const QJsonObject &json)
{
    // The schema is built on the first call and then shared by later ones; C++ makes the
    // initialisation of a local static thread-safe. It stays const, so parsing cannot alter the
    // rules.
    static const JsonSchema<BannerBean> schema = [] {
        JsonSchema<BannerBean> s("BannerBean"_L1);
        s.integer("contentType"_L1, &BannerBean::contentType);
        s.text("contentId"_L1, &BannerBean::contentId);
        s.text("imageFullUrl"_L1, &BannerBean::imageFullUrl);
        s.text("link"_L1, &BannerBean::link);
        s.text("title"_L1, &BannerBean::title);
        s.text("id"_L1, &BannerBean::id);
        // These members are named as texts but have no target field, so their values do not reach
        // the BannerBean.
        s.ignoredTexts({"imageUrl"_L1, "imageUrlSmall"_L1, "imageUrlLarge"_L1, "description"_L1});
        return s;
    }();
    return schema.parse(json);
}

// Both category records keep name and id and read the same other members;
// HomeTopBean also reads "creationTime".
template<typename T>
static JsonSchema<T> categorySchema(QLatin1StringView record)
{
    // T needs a name and an id field that text() can fill. The schema is returned by value and not
    // const, which lets a caller add members of its own before storing it.
    JsonSchema<T> s(record);
    s.text("name"_L1, &T::name);
    s.text("id"_L1, &T::id);
    s.ignoredTexts({"description"_L1, "logo"_L1, "banner"_L1, "playerCountStr"_L1, "parentId"_L1,
                    "lastModificationTime"_L1, "lastModifierId"_L1, "creatorId"_L1});
    // A member added here applies to both category records; one that belongs to a single record
    // goes into that record's fromJson.
    s.ignoredIntegers({"categoryType"_L1, "rank"_L1, "likedCount"_L1, "sharedCount"_L1, "categoryLevelType"_L1,
                       "oldCategoryId"_L1});
    s.ignoredBooleans({"hidden"_L1, "home"_L1, "top"_L1});
    return s;
}

HomeTopBean HomeTopBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<HomeTopBean> schema = [] {
        // The extra member is added to this record's own copy, so the CategoryBean schema does not
        // gain "creationTime".
        JsonSchema<HomeTopBean> s = categorySchema<HomeTopBean>("HomeTopBean"_L1);
        s.ignoredTexts({"creationTime"_L1});
        return s;
    }();
    return schema.parse(json);
}

CategoryBean CategoryBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<CategoryBean> schema = categorySchema<CategoryBean>("CategoryBean"_L1);
    return schema.parse(json);
}

HomeCategoryBean HomeCategoryBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<HomeCategoryBean> schema = [] {
        JsonSchema<HomeCategoryBean> s("HomeCategoryBean"_L1);
        // Under the shared rules a missing or null category stays absent, and hasCategory() is
        // then false; any other non-object fails the whole parse.
        s.record<CategoryBean>("category"_L1, &HomeCategoryBean::category);
        s.list<AlbumBean>("albums"_L1, &HomeCategoryBean::albums); // null or not an array: none
        return s;
    }();
    return schema.parse(json);
}

QVariantList HomeCategoryBean::albumsValue() const
{
    // The result is not stored here, so each read of the albums property from QML converts the
    // list again.
    return toVariantList(albums);
}

RecommendHotTagBean RecommendHotTagBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<RecommendHotTagBean> schema = [] {
        JsonSchema<RecommendHotTagBean> s("RecommendHotTagBean"_L1);
        s.text("name"_L1, &RecommendHotTagBean::name);
        s.text("id"_L1, &RecommendHotTagBean::id);
        s.ignoredTexts({"description"_L1});
        return s;
    }();
    return schema.parse(json);
}

MsgCountBean MsgCountBean::fromJson(const QJsonObject &json)
{
    // One integer is all this record reads; under the shared rules a missing or null count leaves
    // the field's default.
    static const JsonSchema<MsgCountBean> schema = [] {
        JsonSchema<MsgCountBean> s("MsgCountBean"_L1);
        s.integer("count"_L1, &MsgCountBean::count);
        return s;
    }();
    return schema.parse(json);
}

UpdateVersionBean UpdateVersionBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<UpdateVersionBean> schema = [] {
        JsonSchema<UpdateVersionBean> s("UpdateVersionBean"_L1);
        s.text("releaseNotes"_L1, &UpdateVersionBean::releaseNotes);
        s.text("versionNumber"_L1, &UpdateVersionBean::versionNumber);
        s.integer("versionCode"_L1, &UpdateVersionBean::versionCode);
        // Must be a JSON boolean: by the shared rules the text "true" or the number 1 throws
        // instead of being converted.
        s.boolean("forceUpdate"_L1, &UpdateVersionBean::forceUpdate);
        s.text("id"_L1, &UpdateVersionBean::id);
        // The download links and the release date are named here but not kept, so callers cannot
        // get them from this record.
        s.ignoredTexts({"description"_L1, "releaseDate"_L1, "apkUrl"_L1, "appStoreUrl"_L1});
        s.ignoredIntegers({"platformType"_L1});
        return s;
    }();
    return schema.parse(json);
}
