// The audio player page driven as a listener drives it, on the stand-in
// server: every button of the page tapped for its effect, the head standing
// at the top while it grows, pull-up at the end of the comments, replies
// paged after posting one, the reply line, and the play-order icon.
#include "AudioPageFixture.h"
#include "PageHost.h"

#include "../share/RecordingShareSheet.h"
#include "bean/AudioBean.h"
#include "nav/NavigateUtils.h"
#include "service/share/ShareService.h"
#include "ui/Icons.h"
#include "ui/ScreenMetrics.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace AudioPage;

namespace {
const QString kSpeedSheet = u"dialog/PlaybackSpeedPickerDialog.qml"_s;
const QString kQueueSheet = u"dialog/ChapterListDialog.qml"_s;
const QString kHandout = u"https://example.invalid/handout"_s;
const QString kVideo = u"https://example.invalid/video.mp4"_s;

// The items of that name under root in the visual tree (a row's parts).
QList<QQuickItem *> itemsUnder(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    PageHost::collectItems(root, name, out);
    return out;
}

// Scrolls the list so that the item stands in its middle, as a listener
// scrolls to what they want to tap.
void showInList(QQuickItem *list, QQuickItem *item)
{
    auto *content = list->property("contentItem").value<QQuickItem *>();
    const double top = item->mapToItem(content, QPointF(0, 0)).y();
    const double origin = list->property("originY").toDouble();
    const double most = origin + qMax(0.0, list->property("contentHeight").toDouble() - list->height());
    list->setProperty("contentY", qBound(origin, top + item->height() / 2 - list->height() / 2, most));
    QCoreApplication::processEvents();
}
} // namespace

class TstAudioListener : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_env.start(), qPrintable(m_env.server.output()));
        ShareService::instance().setShareSheet(&m_sheet);
    }
    void cleanupTestCase()
    {
        ShareService::instance().setShareSheet(nullptr);
        m_env.stop();
    }
    void init()
    {
        m_env.reset(true);
        m_sheet.calls.clear();
    }
    void cleanup() { m_env.cleanup(); }

    void everyButton_data();
    void everyButton();
    void headStaysAtTheTop_data();
    void headStaysAtTheTop();
    void pullUpLoadsOnlyWhileMore();
    void postedReplyListedOnce();
    void replyLineColours();
    void playOrderIcons();

private:
    AudioPage::Env m_env;
    RecordingShareSheet m_sheet;
};

// Each real button of the page, tapped once; its effect read where it lands:
// the server's log, the audio service, the navigator's page or sheet, the
// download manager, the share sheet.
void TstAudioListener::everyButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("effect");
    QTest::addRow("favourite") << u"favouriteButton"_s << u"request POST /fav-unfav"_s;
    QTest::addRow("download") << u"downloadButton"_s << u"download task"_s;
    QTest::addRow("share") << u"shareButton"_s << u"share sheet"_s;
    QTest::addRow("programme") << u"programmeTapArea"_s << u"page /program/details"_s;
    QTest::addRow("timer") << u"timerButton"_s << u"stop after current"_s;
    QTest::addRow("handout") << u"handoutButton"_s << u"page /web"_s;
    QTest::addRow("video") << u"videoButton"_s << u"page /play/video"_s;
    QTest::addRow("speed") << u"speedButton"_s << u"sheet "_s + kSpeedSheet;
    QTest::addRow("queue") << u"queueButton"_s << u"sheet "_s + kQueueSheet;
    QTest::addRow("mode") << u"modeButton"_s << u"play order"_s;
    QTest::addRow("previous") << u"previousButton"_s << u"episode episode/1/44"_s;
    QTest::addRow("next") << u"nextButton"_s << u"episode episode/1/40"_s;
    QTest::addRow("play") << u"playButton"_s << u"play or pause"_s;
}

void TstAudioListener::everyButton()
{
    QFETCH(QString, button);
    QFETCH(QString, effect);
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    MediaItem shown = seededItem(u"episode/1/45"_s);
    shown.extras.insert(MediaItemKeys::playingTextUrl, kHandout);
    shown.extras.insert(MediaItemKeys::playingVideoUrl, kVideo);
    const QList<MediaItem> queue{seededItem(u"episode/1/44"_s), shown, seededItem(u"episode/1/40"_s)};
    auto start = startTask(rig.service->playNewQueue(queue, 1));
    QVERIFY(rig.runUntil(start, 5000));
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    AudioPlayingViewModel *vm = state->viewModel();
    QTRY_VERIFY(vm->hasPodcastBean() && !vm->isCollectLoading() && !vm->isSubscribeLoading());
    QTRY_COMPARE(vm->playingVideoUrl(), kVideo);
    settle(200);
    QQuickItem *target = host.find<QQuickItem>(button);
    QVERIFY(target);
    QVERIFY(target->isVisible());
    const auto onScreen = [&] {
        return host.window.contentItem()->contains(
            target->mapToItem(host.window.contentItem(), QPointF(target->width() / 2, target->height() / 2)));
    };
    // This table is about each button's binding; where the page opens is
    // headStaysAtTheTop's. Under a loaded whole-suite run the speed button was
    // once found below the window here: say where, and scroll back to the top
    // as a listener would before tapping.
    if (!QTest::qWaitFor(onScreen, 3000)) {
        auto *list = host.find<QQuickItem>(u"contentList"_s);
        qInfo() << "button" << button << "at" << target->mapToScene(QPointF()) << "list contentY"
                << list->property("contentY") << "originY" << list->property("originY");
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        settle(200);
    }
    QVERIFY2(onScreen(), "the button is off the screen");

    const qint64 since = m_env.server.lastSequence();
    const bool wasPlaying = rig.player->playing();
    const PlaybackMode modeBefore = rig.service->playbackMode();
    host.click(target);

    const QString kind = effect.section(u' ', 0, 0);
    const QString what = effect.section(u' ', 1);
    if (kind == u"request") {
        QTRY_COMPARE(m_env.requests(since, what.section(u' ', 0, 0), what.section(u' ', 1)).size(), 1);
    } else if (kind == u"download") {
        QTRY_VERIFY(DownloadManagerService::instance().task(sid(u"episode/1/45"_s)));
    } else if (kind == u"share") {
        QTRY_COMPARE(m_sheet.calls.size(), 1);
        QVERIFY(m_sheet.calls.first().origin.has_value()); // anchored at the button
        QTRY_VERIFY(!vm->isSharing());
    } else if (kind == u"page") {
        QVERIFY(rig.runClockUntil([&] {
            return host.navigator.current() && host.navigator.current()->location().section(u'?', 0, 0) == what;
        }));
        const QVariantMap args = host.navigator.current()->argument().toMap();
        if (what == u"/program/details")
            QCOMPARE(args.value(u"CategoryId"_s).toString(), sid(u"podcast/1"_s));
        else if (what == u"/web")
            QCOMPARE(args.value(u"webUrl"_s).toString(), kHandout);
        else
            QCOMPARE(args.value(u"episode"_s).value<AudioBean>().fullUrl.value_or(QString()), kVideo);
    } else if (kind == u"stop") {
        QTRY_VERIFY(rig.service->stopAfterCurrent());
    } else if (kind == u"sheet") {
        QTRY_VERIFY(host.navigator.topOverlay());
        QCOMPARE(host.navigator.topOverlay()->location(), what);
        if (what == kSpeedSheet) {
            // The sheet opens at the speed in force; its answer sets the speed.
            QCOMPARE(host.navigator.topOverlay()->argument().toMap().value(u"data"_s).toDouble(), 1.0);
            NavigateUtils::instance().pop(QVariantMap{{u"data"_s, 1.5}});
            QTRY_COMPARE(rig.service->speed(), 1.5);
        } else {
            host.navigator.dismissOverlay(host.navigator.topOverlay());
        }
    } else if (kind == u"play") {
        if (what == u"order") {
            QVERIFY(rig.runClockUntil([&] { return rig.service->playbackMode() != modeBefore; }));
            QCOMPARE(rig.service->playbackMode(), PlaybackMode::shuffle);
        } else {
            QVERIFY(rig.runClockUntil([&] { return rig.player->playing() != wasPlaying; }));
        }
    } else if (kind == u"episode") {
        QVERIFY(rig.runClockUntil([&] { return vm->episodeId() == sid(what); }));
        QTRY_VERIFY(vm->hasPodcastBean());
    } else {
        QFAIL(qPrintable(u"unknown effect "_s + effect));
    }
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// The head is the list's header and grows as the answers arrive; the page
// stays at its top unless the listener moves it, and the bar follows the
// real position.
void TstAudioListener::headStaysAtTheTop_data()
{
    QTest::addColumn<QString>("slow"); // the answer that arrives last
    QTest::addRow("as they come") << QString();
    QTest::addRow("programme last") << podcastPath(u"podcast/1"_s);
    QTest::addRow("comments last") << u"/api/podcast-management"_s + kComments;
}

void TstAudioListener::headStaysAtTheTop()
{
    QFETCH(QString, slow);
    if (!slow.isEmpty()) {
        const QString path = slow.startsWith(u"/api/"_s) ? slow : u"/api/podcast-management"_s + slow;
        QVERIFY(m_env.server.delayNext(u"GET"_s, path, 800));
    }
    AudioServiceRig rig;
    MediaItem item = seededItem(u"episode/1/40"_s);
    item.title = u"第四十期：静夜思的故事"_s;
    item.extras.insert(MediaItemKeys::playingDescription, u"一首诗，一段故事，陪你开始新的一天。"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    AudioPlayingViewModel *vm = state->viewModel();
    auto *list = host.find<QQuickItem>(u"contentList"_s);
    auto *head = host.find<QQuickItem>(u"playerHead"_s);
    auto *label = host.find<QQuickItem>(u"commentLabel"_s);
    QVERIFY(list && head && label);
    // Every answer: programme, favourite, subscription, comments and their replies.
    QTRY_VERIFY(vm->hasPodcastBean());
    QTRY_COMPARE(vm->commentList()->count(), 10);
    QTRY_VERIFY(m_env.count(0, kReplies) >= 10);
    QTRY_VERIFY(!vm->isCollectLoading() && !vm->isSubscribeLoading());
    QTRY_VERIFY(label->isVisible());
    settle(300);
    QCOMPARE(head->mapToItem(list, QPointF(0, 0)).y(), 0.0);
    QCOMPARE(list->property("contentY").toDouble(), list->property("originY").toDouble());
    QCOMPARE(vm->barAlpha(), 0);
    // The bar is opaque: the page scrolls beneath it, never through it.
    QCOMPARE(host.find<QQuickItem>(u"appBar"_s)->property("color").value<QColor>().alpha(), 255);
    // The title is below the bar, as the head's spacer puts it.
    auto *title = host.find<QQuickItem>(u"headTitle"_s);
    QCOMPARE(title->mapToItem(host.window.contentItem(), QPointF(0, 0)).y(),
             ScreenMetrics::instance().safeAreaTop() + 48 + 30);
    QVERIFY(host.grab(u"audio_page_opened_%1.png"_s.arg(slow.isEmpty() ? u"plain"_s : QString::number(slow.size()))));

    // Moved by the listener, the page stays where it was put, and the bar follows.
    const QPoint from = list->mapToScene(QPointF(list->width() / 2, 600)).toPoint();
    QTest::mousePress(&host.window, Qt::LeftButton, {}, from);
    for (int dy = 10; dy <= 200; dy += 10)
        QTest::mouseMove(&host.window, from - QPoint(0, dy), 16);
    QTest::mouseRelease(&host.window, Qt::LeftButton, {}, from - QPoint(0, 200), 16);
    QTRY_VERIFY(!list->property("moving").toBool());
    const double offset = list->property("contentY").toDouble() - list->property("originY").toDouble();
    QVERIFY2(offset >= 100, qPrintable(QString::number(offset)));
    QCOMPARE(vm->barAlpha(), 255);
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// Pull-up at the end of the comments loads only while there are more; a
// pull with nothing to load leaves the footer idle, and a later episode
// with more comments loads its next page once.
void TstAudioListener::pullUpLoadsOnlyWhileMore()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    const QList<MediaItem> queue{seededItem(u"episode/1/45"_s), seededItem(u"episode/1/42"_s)};
    auto start = startTask(rig.service->playNewQueue(queue, 0));
    QVERIFY(rig.runUntil(start, 5000));
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    AudioPlayingViewModel *vm = state->viewModel();
    auto *list = host.find<QQuickItem>(u"contentList"_s);
    QTRY_COMPARE(vm->commentList()->count(), 5);
    QTRY_VERIFY(!vm->hasMoreComments());
    settle(200);
    auto *footer = list->property("footerItem").value<QQuickItem *>();
    QVERIFY(footer);

    // A complete list of 5: nothing to load.
    qint64 since = m_env.server.lastSequence();
    QVERIFY(host.pullUp(list));
    QTRY_VERIFY(!list->property("moving").toBool());
    QCOMPARE(footer->property("loadState").toString(), u"idle"_s);
    settle(300);
    QCOMPARE(footer->property("loadState").toString(), u"idle"_s);
    QCOMPARE(m_env.count(since, kComments), 0);

    // The next episode has 25: the list brought to its end for the pull
    // already loads the second page (as the wheel or End would), and the pull
    // while it loads asks nothing more.
    vm->playNext();
    QVERIFY(rig.runClockUntil([&] { return vm->episodeId() == sid(u"episode/1/42"_s); }));
    QTRY_COMPARE(vm->commentList()->count(), 10);
    QTRY_VERIFY(vm->hasMoreComments());
    settle(300);
    since = m_env.server.lastSequence();
    host.pullUp(list);
    QTRY_COMPARE(m_env.count(since, kComments, {{u"SkipCount"_s, 10}, {u"MaxResultCount"_s, 10}}), 1);
    QTRY_VERIFY(vm->commentList()->count() >= 20);
    // The pull may have left the list at the end of the longer list, which
    // rightly asks for the last page (5) once that one is in.
    QTRY_COMPARE_WITH_TIMEOUT(footer->property("loadState").toString(), u"idle"_s, 10000);
    QCOMPARE(m_env.count(since, kComments, {{u"SkipCount"_s, 10}, {u"MaxResultCount"_s, 10}}), 1);
    QVERIFY(m_env.count(since, kComments, {{u"SkipCount"_s, 20}, {u"MaxResultCount"_s, 10}}) <= 1);
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// A reply posted from the page, then the replies paged with "展开更多评论"
// until the server's page brings the same reply: it is listed once.
void TstAudioListener::postedReplyListedOnce()
{
    AudioServiceRig rig;
    setPlaying(rig, seededItem(u"episode/1/42"_s));
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    AudioPlayingViewModel *vm = state->viewModel();
    auto *list = host.find<QQuickItem>(u"contentList"_s);
    const QString nine = sid(u"comment/e42-1"_s);
    QTRY_VERIFY(vm->commentList()->indexOfId(nine) >= 0);
    QTRY_COMPARE(vm->commentList()->at(vm->commentList()->indexOfId(nine)).replies.size(), 2);
    settle(200);
    const int row = vm->commentList()->indexOfId(nine);
    const auto comment = [&]() -> QQuickItem * {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Beginning */));
        QCoreApplication::processEvents();
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        return item;
    };
    QTRY_VERIFY(comment());

    // "回复" on the comment, the text typed, Enter.
    QQuickItem *replyAction = itemsUnder(comment(), u"replyAction"_s).value(0);
    QVERIFY(replyAction);
    showInList(list, replyAction);
    host.click(replyAction);
    QTRY_COMPARE(vm->repliedCommentId(), nine);
    auto *field = host.find<QQuickItem>(u"commentField"_s);
    field->forceActiveFocus();
    for (const QChar c : u"agree"_s)
        QTest::keyClick(&host.window, c.toLatin1());
    const qint64 since = m_env.server.lastSequence();
    QTest::keyClick(&host.window, Qt::Key_Return);
    QTRY_COMPARE(m_env.requests(since, u"POST"_s, u"/comments/create-episode-comment"_s).size(), 1);
    QTRY_COMPARE(vm->commentList()->at(row).replies.size(), 3);

    // "展开更多评论" until the server has no more: 2 + 5 + 3 (the last holds ours).
    const auto texts = [&] {
        QStringList out;
        for (QQuickItem *reply : itemsUnder(comment(), u"replyText"_s))
            out << reply->property("text").toString();
        return out;
    };
    for (int page = 0; page < 5 && vm->commentList()->at(row).hasMoreReplies; ++page) {
        const int before = vm->commentList()->at(row).replyPage;
        QQuickItem *more = itemsUnder(comment(), u"moreRepliesRow"_s).value(0);
        QVERIFY(more && more->isVisible());
        showInList(list, more);
        host.click(more);
        QTRY_COMPARE(vm->commentList()->at(row).replyPage, before + 1);
        QTRY_VERIFY(m_env.count(since, kReplies, {{u"repliedCommentId"_s, nine}, {u"SkipCount"_s, 5 * (before + 1) - 3}})
                    == 1);
        settle(200);
    }
    QVERIFY(!vm->commentList()->at(row).hasMoreReplies);
    QCOMPARE(m_env.count(since, kReplies, {{u"repliedCommentId"_s, nine}, {u"SkipCount"_s, 7}}), 1);
    QCOMPARE(vm->commentList()->at(row).replies.size(), 10);
    QTRY_COMPARE(texts().size(), 10);
    QCOMPARE(texts().count(u"agree"_s), 1);
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// In a reply line "回复" and the text are bold black, the answered
// listener's name grey as a commenter's name is.
void TstAudioListener::replyLineColours()
{
    AudioServiceRig rig;
    setPlaying(rig, seededItem(u"episode/1/42"_s));
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    AudioPlayingViewModel *vm = state->viewModel();
    const QString nine = sid(u"comment/e42-1"_s);
    QTRY_VERIFY(vm->commentList()->indexOfId(nine) >= 0);
    const int row = vm->commentList()->indexOfId(nine);
    QTRY_COMPARE(vm->commentList()->at(row).replies.size(), 2);
    const CommentBean reply = vm->commentList()->at(row).replies.first();
    QVERIFY(!reply.mentionUserValue().nameValue().isEmpty());
    auto *list = host.find<QQuickItem>(u"contentList"_s);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Beginning */));
    QQuickItem *delegate = nullptr;
    QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, row))
                && delegate);
    QQuickItem *name = nullptr;
    QTRY_VERIFY((name = itemsUnder(delegate, u"mentionName"_s).value(0)));
    QCOMPARE(name->property("text").toString(), reply.mentionUserValue().nameValue());
    QCOMPARE(name->property("color").value<QColor>(), QColor(u"#999999"_s));
    QVERIFY(!name->property("font").value<QFont>().bold());
    QQuickItem *text = itemsUnder(delegate, u"replyText"_s).value(0);
    QCOMPARE(text->property("text").toString(), reply.textValue());
    QCOMPARE(text->property("color").value<QColor>(), QColor(u"#000000"_s));
    QVERIFY(text->property("font").value<QFont>().bold());
    QQuickItem *word = itemsUnder(delegate, u"replyWord"_s).value(0);
    QCOMPARE(word->property("text").toString(), u"回复"_s);
    QVERIFY(word->property("font").value<QFont>().bold());
    QVERIFY(host.grab(u"audio_page_reply_line.png"_s));
}

// The mode button draws each play order's own icon as the order changes.
void TstAudioListener::playOrderIcons()
{
    AudioServiceRig rig;
    setPlaying(rig, seededItem(u"episode/1/45"_s));
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *button = host.find<QQuickItem>(u"modeButton"_s);
    QVERIFY(button);
    const auto glyph = [&] { return button->property("contentItem").value<QQuickItem *>()->property("text").toString(); };
    QCOMPARE(glyph(), Icons::forAsset(u"images/support/ic_sequential_playback.webp"_s));
    const QList<QPair<PlaybackMode, QString>> cycle{
        {PlaybackMode::shuffle, u"images/support/ic_play_random.webp"_s},
        {PlaybackMode::repeatOne, u"images/support/ic_play_loop.webp"_s},
        {PlaybackMode::sequential, u"images/support/ic_sequential_playback.webp"_s},
    };
    QStringList seen{glyph()};
    for (const auto &[mode, asset] : cycle) {
        host.click(button);
        QVERIFY(rig.runClockUntil([&] { return rig.service->playbackMode() == mode; }));
        QTRY_COMPARE(glyph(), Icons::forAsset(asset));
        seen << glyph();
        if (mode == PlaybackMode::shuffle)
            QVERIFY(host.grab(u"audio_page_mode_shuffle.png"_s));
    }
    QCOMPARE(QSet<QString>(seen.begin(), seen.end() - 1).size(), 3);
}

QTEST_MAIN(TstAudioListener)
#include "tst_audio_listener.moc"
