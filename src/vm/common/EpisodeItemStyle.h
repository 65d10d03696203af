#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// QML reaches an enumerator only when its name starts with a capital letter,
// so each member below has a capitalised twin of the same value for QML
// (EpisodeItemStyle.Compact); C++ uses the lower-case names.

// The layouts of the shared episode row.
namespace EpisodeItemStyle {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    compact,
    list,
    search,
    chapter,
    history,
    timeline,
    Compact = compact,
    List = list,
    Search = search,
    Chapter = chapter,
    History = history,
    Timeline = timeline,
};
Q_ENUM_NS(Value)
} // namespace EpisodeItemStyle

// The entries of the episode "more" menu. The removal entry cannot be called
// `delete` in C++; it is `deleteAction` (QML: EpisodeMenuAction.Delete) and
// does nothing of its own: the list that offered it removes the row.
namespace EpisodeMenuAction {
Q_NAMESPACE
QML_ELEMENT
enum Value { share, deleteAction, Share = share, Delete = deleteAction };
Q_ENUM_NS(Value)
} // namespace EpisodeMenuAction

// Kind rules of an episode row for QML (EpisodeTypeEnum's members are
// lower-case, which QML cannot reach).
class EpisodeKinds : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    EpisodeKinds() = default;

    // The "more" menu exists for audio, video and unknown kinds only.
    Q_INVOKABLE static bool hasMenu(int kind);
    Q_INVOKABLE static bool isVideo(int kind);
    // The kind badge: {icon, color, text}; empty for audio and unknown.
    Q_INVOKABLE static QVariantMap badge(int kind);
};
