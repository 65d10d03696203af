/*
 * Turns one JSON object into a play record through a table that ties keys to members.
 */
#include "bean/PlayHistoryBean.h"

#include "bean/JsonSchema.h"

using namespace Qt::StringLiterals;

PlayHistoryBean PlayHistoryBean::fromJson(const QJsonObject &json)
{
    // The lambda runs once, on the first call; later calls share the finished table, so nothing
    // taken from json may go into it.
    static const JsonSchema<PlayHistoryBean> schema = [] {
        JsonSchema<PlayHistoryBean> s("PlayHistoryBean"_L1);
        s.text("episodeId"_L1, &PlayHistoryBean::episodeId);
        s.text("albumId"_L1, &PlayHistoryBean::albumId);
        s.text("lastPlayedTime"_L1, &PlayHistoryBean::lastPlayedTime);
        s.text("id"_L1, &PlayHistoryBean::id);
        s.integer("currentDuration"_L1, &PlayHistoryBean::currentDuration);
        s.integer("totalDuration"_L1, &PlayHistoryBean::totalDuration);
        s.boolean("finished"_L1, &PlayHistoryBean::finished);
        s.record<AlbumBean>("album"_L1, &PlayHistoryBean::album);
        s.record<AudioBean>("episode"_L1, &PlayHistoryBean::episode);
        // These keys have no member here; their values are not kept.
        s.ignoredTexts({"ownerId"_L1, "playlistId"_L1, "finishedTime"_L1});
        s.ignoredIntegers({"duration"_L1, "platformType"_L1});
        return s;
    }();
    return schema.parse(json);
}
