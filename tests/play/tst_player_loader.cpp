// The audio player opened and left again at once, many times, in the whole
// app: the comment list's global loader comes and goes with each visit, and
// afterwards no loader box is drawn while the loader counts itself hidden.
// (The frame that arrives late from a threaded render loop is
// tst_global_loader's frameQueuedBeforeHideDrawsNothing; Qt 6.4's threaded
// software loop cannot draw this page's shapes.)
#include "AudioPageFixture.h"
#include "base/GlobalLoader.h"
#include "support/AudioAppRig.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstPlayerLoader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openAndLeaveQuickly();
};

void TstPlayerLoader::openAndLeaveQuickly()
{
    AudioAppRig rig;
    QVERIFY(rig.start());
    failOnAnyWarning();
    AudioPage::setPlaying(*rig.audio, AudioPage::seededItem(u"episode/1/1"_s));
    GlobalLoader &loader = GlobalLoader::instance();
    QQuickItem *box = rig.window()->findChild<QQuickItem *>(u"globalLoaderBox"_s);
    QVERIFY(box);
    // Comments answer late, so that each visit leaves while its loader is up.
    QVERIFY(rig.server.delayNext(u"GET"_s, u"/api/podcast-management/comments/flutter/episode-comments"_s, 300, 100));
    const qint64 since = rig.server.lastSequence();
    int shown = 0;
    QObject counter;
    QObject::connect(&loader, &GlobalLoader::changed, &counter, [&] { shown += loader.inserted() ? 1 : 0; });
    for (int i = 0; i < 20; ++i) {
        QVERIFY(rig.open(u"/play/audio"_s));
        NavigateUtils::instance().pop();
        QTRY_VERIFY(rig.settled() && rig.currentRoute() && rig.currentRoute()->location() == u"/"_s);
    }
    QTRY_VERIFY(rig.requestCount(u"/api/podcast-management/comments/flutter/episode-comments"_s, since) >= 1);
    // Every loader of those visits has ended (hidden or timed out) ...
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isShowing(), 10000);
    // ... and none stays drawn.
    QVERIFY(!QTest::qWaitFor([&] { return loader.inserted() || box->isVisible(); }, 4000));
    QVERIFY(shown > 0);
    rig.stop();
}

QTEST_MAIN(TstPlayerLoader)
#include "tst_player_loader.moc"
