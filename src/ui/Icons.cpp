/*
 * Turns picture names into icon font ligatures for QML and loads the font that draws them. A name
 * goes through forAsset into one constant table and comes out as a ligature, which shows as an
 * icon only when the text is set in the font that family returns. The two paths share no state:
 * the lookups are static and work before the font is loaded, while the family name is cached in
 * the single instance that C++ and QML both use. Neither path throws; a missing font or row gives
 * an empty string and a warning.
 */
#include "Icons.h"

#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QQmlEngine>
#include <QSet>

using namespace Qt::StringLiterals;

// Carries the warnings of both family and forAsset, so one logging rule for this category turns
// both on or off.
Q_LOGGING_CATEGORY(lcIcons, "heyin.utils.icons")

namespace {

// App picture name → Material icon ligature. Pages add their rows here; the
// selected/normal pairs of a picture share one icon (the colour tells them apart).
const QHash<QString, QString> &assetTable()
{
    // Built at the first lookup and never changed afterwards, so threads can read it without a
    // lock. Keys match exactly, by case and by whole path: "images/home/ic_home_me_n.webp" gives
    // "person_outline", but the same name with a leading slash finds nothing. If a key is listed
    // twice, the row further down replaces the earlier one.
    static const QHash<QString, QString> table{
        // Bottom bar of the home frame.
        {u"images/home/ic_home_rec_s.webp"_s, u"home"_s},
        {u"images/home/ic_home_rec_n.webp"_s, u"home"_s},
        {u"images/home/ic_home_sub_s.webp"_s, u"subscriptions"_s},
        {u"images/home/ic_home_sub_n.webp"_s, u"subscriptions"_s},
        {u"images/home/ic_home_sort_s.webp"_s, u"category"_s},
        {u"images/home/ic_home_sort_n.webp"_s, u"category"_s},
        {u"images/home/ic_home_me_s.webp"_s, u"person"_s},
        {u"images/home/ic_home_me_n.webp"_s, u"person_outline"_s},
        // Me tab: head, quick entries, cards and rows.
        {u"images/mine/ic_user_icon_def.webp"_s, u"account_circle"_s},
        {u"images/mine/ic_mine_sub.webp"_s, u"subscriptions"_s},
        {u"images/mine/ic_mine_collect.webp"_s, u"favorite"_s},
        {u"images/mine/ic_mine_feedback.webp"_s, u"feedback"_s},
        {u"images/mine/ic_chat_add.webp"_s, u"add_photo_alternate"_s},
        {u"images/mine/ic_mine_recently.webp"_s, u"history"_s},
        {u"images/mine/ic_mine_download.webp"_s, u"file_download"_s},
        {u"images/mine/ic_mine_setting.webp"_s, u"settings"_s},
        {u"images/mine/ic_mine_service.webp"_s, u"description"_s},
        {u"images/mine/ic_mine_share.webp"_s, u"share"_s},
        {u"images/mine/ic_mine_about.webp"_s, u"info"_s},
        {u"images/mine/ic_mine_question.webp"_s, u"help_outline"_s},
        {u"images/support/ic_app_version.webp"_s, u"system_update"_s},
        // Today's updates page and the category tab.
        {u"images/recommend/ic_home_rec_play.webp"_s, u"play_circle_filled"_s},
        {u"images/support/ic_search.webp"_s, u"search"_s},
        // Recommend tab: message button and quick menu.
        {u"images/recommend/ic_home_rec_msg.webp"_s, u"chat_bubble_outline"_s},
        {u"images/recommend/ic_home_rec_collect.webp"_s, u"star"_s},
        {u"images/recommend/ic_home_sub_update.webp"_s, u"update"_s},
        {u"images/recommend/ic_home_rec_recently.webp"_s, u"history"_s},
        // Detail row of an episode: plays, file size, duration.
        {u"images/recommend/ic_home_listener.webp"_s, u"headset"_s},
        {u"images/recommend/ic_home_save.webp"_s, u"sd_storage"_s},
        {u"images/recommend/ic_home_timer.webp"_s, u"schedule"_s},
        // Sign-in and account forms.
        {u"images/login/ic_user_account.webp"_s, u"person_outline"_s},
        {u"images/login/ic_register_pwd.webp"_s, u"lock_outline"_s},
        {u"images/login/ic_register_email.webp"_s, u"mail_outline"_s},
        {u"images/login/ic_register_verification.webp"_s, u"verified_user"_s},
        {u"images/login/ic_round_check_s.webp"_s, u"check_circle"_s},
        {u"images/login/ic_round_check_n.webp"_s, u"radio_button_unchecked"_s},
        {u"images/login/ic_login_checked.webp"_s, u"check"_s},
        {u"images/login/ic_login_sub_add.webp"_s, u"add"_s},
        // Question page arrows.
        {u"images/mine/ic_arrow_up.webp"_s, u"keyboard_arrow_up"_s},
        {u"images/mine/ic_arrow_right.webp"_s, u"keyboard_arrow_right"_s},
        // Messages page: the reply card's icon.
        {u"images/mine/ic_mine_msg.webp"_s, u"chat_bubble_outline"_s},
        // Downloads page: task state buttons and the edit-mode check box.
        {u"images/mine/ic_mine_download_pause.webp"_s, u"pause_circle_outline"_s},
        {u"images/mine/ic_mine_recover_downloading.webp"_s, u"replay"_s},
        {u"images/mine/ic_mine_loading_start.webp"_s, u"play_circle_outline"_s},
        {u"images/mine/ic_mine_download_checked.webp"_s, u"check_circle"_s},
        {u"images/mine/ic_mine_download_check.webp"_s, u"radio_button_unchecked"_s},
        // Audio player: app bar, function buttons, transport, action bar, comments.
        {u"images/support/ic_share_b.webp"_s, u"share"_s},
        {u"images/support/ic_share_w.webp"_s, u"share"_s},
        {u"images/support/ic_playing_timer.webp"_s, u"timer"_s},
        {u"images/support/ic_playing_word.webp"_s, u"description"_s},
        {u"images/support/ic_playing_video.webp"_s, u"ondemand_video"_s},
        {u"images/support/ic_play_random.webp"_s, u"shuffle"_s},
        {u"images/support/ic_play_loop.webp"_s, u"repeat_one"_s},
        {u"images/support/ic_sequential_playback.webp"_s, u"repeat"_s},
        {u"images/support/ic_previous_song.webp"_s, u"skip_previous"_s},
        {u"images/support/ic_next_song.webp"_s, u"skip_next"_s},
        {u"images/support/ic_pause_audio.webp"_s, u"pause"_s},
        {u"images/support/ic_playing_audio.webp"_s, u"play_arrow"_s},
        {u"images/support/ic_play_list.webp"_s, u"queue_music"_s},
        {u"images/support/ic_star_n.webp"_s, u"star_border"_s},
        {u"images/support/ic_playing_download.webp"_s, u"download"_s},
        {u"images/recommend/ic_download_checked.webp"_s, u"download_done"_s},
        {u"images/support/ic_comment_small.webp"_s, u"chat_bubble_outline"_s},
        // Programme page's feedback button; the video page's comment counter.
        {u"images/support/ic_comment.webp"_s, u"chat_bubble_outline"_s},
        // Video page: the input's hint row.
        {u"images/support/ic_playing_edit.webp"_s, u"edit"_s},
        // Album page: episode count, play all, order toggle.
        {u"images/recommend/ic_collection_rec_folder.webp"_s, u"folder"_s},
        {u"images/recommend/ic_home_rec_play.webp"_s, u"play_circle"_s},
        {u"images/recommend/ic_player_oder.webp"_s, u"arrow_upward"_s},
        // Search start page.
        {u"images/support/ic_program_obj.webp"_s, u"category"_s},
    };
    return table;
}

} // namespace

Icons &Icons::instance()
{
    // Lives in static storage until the program ends, so nothing may delete it.
    static Icons icons;
    return icons;
}

// The QML engine calls this to get the singleton. It hands out the C++ instance, so QML and C++
// share one cached font family.
Icons *Icons::create(QQmlEngine *, QJSEngine *)
{
    // Without this the engine would own the object it is given and delete it on shutdown, which
    // must not happen to a static object.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

QString Icons::family()
{
    // An empty m_family means not loaded yet. A failed load leaves it empty, so each later call
    // tries again and warns again. The member has no lock, so calls must not overlap on different
    // threads.
    if (m_family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(u":/fonts/MaterialIcons-Regular.ttf"_s);
        // A negative id means the font was refused, and there are then no families to ask for.
        // Both that case and a font without families end in the one empty check below.
        const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            qCWarning(lcIcons) << "the bundled icon font could not be loaded";
        else
            m_family = families.first();
    }
    return m_family;
}

// Finds the row with a single hash lookup. The iterator and constEnd come from the same static
// table, which assetTable returns by reference; a copy returned by value would leave the iterator
// dangling.
QString Icons::forAsset(const QString &asset)
{
    const auto it = assetTable().constFind(asset);
    if (it != assetTable().constEnd())
        return it.value();
    // An empty name gets the empty result silently, since it names no picture that could lack a
    // row.
    if (!asset.isEmpty()) {
        static QMutex mutex;
        static QSet<QString> reported;
        // Guards only the set of reported names, so names found in the table never wait here. It
        // stays held while the warning is written, and QMutex is not recursive: a message handler
        // that called forAsset with an unlisted name would deadlock.
        const QMutexLocker lock(&mutex);
        if (!reported.contains(asset)) {
            // Recorded whether or not the category prints, so a name first met while the warnings
            // are off stays unreported when they are turned on later.
            reported.insert(asset);
            qCWarning(lcIcons) << "no icon for picture" << asset;
        }
    }
    return {};
}

// Asks without side effects: an unlisted name is neither logged nor marked as reported, so a later
// forAsset call for it still warns.
bool Icons::hasAsset(const QString &asset)
{
    return assetTable().contains(asset);
}
