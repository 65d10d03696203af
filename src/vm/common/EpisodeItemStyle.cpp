/*
 * Answers QML's questions about an episode kind that arrives as a plain int; each method casts it
 * to EpisodeTypeEnum::Value and decides from that alone.
 */
#include "vm/common/EpisodeItemStyle.h"

#include "bean/EpisodeTypeEnum.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

bool EpisodeKinds::hasMenu(int kind)
{
    const auto value = EpisodeTypeEnum::Value(kind);
    // Works by exclusion, so a kind added to the enum later gets the menu unless it is named here.
    return value != EpisodeTypeEnum::article && value != EpisodeTypeEnum::image && value != EpisodeTypeEnum::other;
}

bool EpisodeKinds::isVideo(int kind)
{
    return EpisodeTypeEnum::Value(kind) == EpisodeTypeEnum::video;
}

QVariantMap EpisodeKinds::badge(int kind)
{
    const auto row = [](const QString &icon, const QString &color, const QString &text) {
        return QVariantMap{{u"icon"_s, icon}, {u"color"_s, color}, {u"text"_s, text}};
    };
    switch (EpisodeTypeEnum::Value(kind)) {
    case EpisodeTypeEnum::video:
        return row(u"videocam"_s, u"#F44336"_s, u"视频"_s);
    case EpisodeTypeEnum::article:
        return row(u"article"_s, u"#2196F3"_s, u"文章"_s);
    case EpisodeTypeEnum::other:
        return row(u"insert_drive_file"_s, u"#9E9E9E"_s, u"其他"_s);
    case EpisodeTypeEnum::image:
        return row(u"image"_s, u"#FF9800"_s, u"图片"_s);
    case EpisodeTypeEnum::unknown:
    case EpisodeTypeEnum::audio:
        break;
    }
    // An empty map means no badge; a number that matches no case ends here too.
    return {};
}
