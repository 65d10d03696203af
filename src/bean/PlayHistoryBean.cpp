#include "bean/PlayHistoryBean.h"

#include "bean/JsonReader.h"

using namespace Qt::StringLiterals;

PlayHistoryBean PlayHistoryBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "PlayHistoryBean"_L1);
    PlayHistoryBean b;
    b.episodeId = r.text("episodeId"_L1);
    b.albumId = r.text("albumId"_L1);
    b.lastPlayedTime = r.text("lastPlayedTime"_L1);
    b.id = r.text("id"_L1);
    b.currentDuration = r.integer("currentDuration"_L1);
    b.totalDuration = r.integer("totalDuration"_L1);
    b.finished = r.boolean("finished"_L1);
    b.album = r.record<AlbumBean>("album"_L1);
    b.episode = r.record<AudioBean>("episode"_L1);
    r.checkTexts({"ownerId"_L1, "playlistId"_L1, "finishedTime"_L1});
    r.checkIntegers({"duration"_L1, "platformType"_L1});
    return b;
}
