// Pure playlist rules, the value subject and the manual clock.
#include "base/ValueSubject.h"
#include "service/player/PlaylistCursor.h"
#include "support/ManualClock.h"

#include <QTest>

using namespace Qt::StringLiterals;
using PlaylistCursor::EndAction;
using PlaylistCursor::EndOfItem;

// Checks three building blocks with no player or network behind them. A table of loop mode, index
// and count drives the PlaylistCursor functions, which need no set-up. The ValueSubject tests add
// values first and call ManualClock::flush to let the queued deliveries run, while the clock test
// moves time by hand with advance. The declarations here let optional indexes and end-of-item
// results be table columns.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(EndOfItem)

class TestPlaybackUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cursor_data();
    void cursor();
    void subjectDeliversLaterInOrder();
    void subjectCloseAndCancel();
    void manualClockOrder();
};

void TestPlaybackUtils::cursor_data()
{
    QTest::addColumn<LoopMode>("mode");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<std::optional<int>>("next");
    QTest::addColumn<std::optional<int>>("previous");
    QTest::addColumn<EndOfItem>("end");
    const std::optional<int> none;
    const EndOfItem complete{EndAction::Complete, -1};
    auto advance = [](int i) { return EndOfItem{EndAction::Advance, i}; };
    auto restart = [](int i) { return EndOfItem{EndAction::Restart, i}; };

    QTest::addRow("off first") << LoopMode::Off << 0 << 3 << std::optional(1) << none << advance(1);
    QTest::addRow("off middle") << LoopMode::Off << 1 << 3 << std::optional(2) << std::optional(0) << advance(2);
    QTest::addRow("off last") << LoopMode::Off << 2 << 3 << none << std::optional(1) << complete;
    QTest::addRow("off single") << LoopMode::Off << 0 << 1 << none << none << complete;
    QTest::addRow("off empty") << LoopMode::Off << -1 << 0 << none << none << complete;
    // With LoopMode::One both neighbours are the current item itself, so next and previous stay on
    // index 0.
    QTest::addRow("one first") << LoopMode::One << 0 << 3 << std::optional(0) << std::optional(0) << restart(0);
    QTest::addRow("one middle") << LoopMode::One << 1 << 3 << std::optional(1) << std::optional(1) << restart(1);
    QTest::addRow("one last") << LoopMode::One << 2 << 3 << std::optional(2) << std::optional(2) << restart(2);
    QTest::addRow("one single") << LoopMode::One << 0 << 1 << std::optional(0) << std::optional(0) << restart(0);
    QTest::addRow("one empty") << LoopMode::One << -1 << 0 << none << none << complete;
    QTest::addRow("all first") << LoopMode::All << 0 << 3 << std::optional(1) << std::optional(2) << advance(1);
    QTest::addRow("all middle") << LoopMode::All << 1 << 3 << std::optional(2) << std::optional(0) << advance(2);
    QTest::addRow("all last") << LoopMode::All << 2 << 3 << std::optional(0) << std::optional(1) << advance(0);
    // A single item under LoopMode::All ends in an advance to itself, not in a restart, although
    // the index is the same.
    QTest::addRow("all single") << LoopMode::All << 0 << 1 << std::optional(0) << std::optional(0) << advance(0);
    // Index 0 with no items gives the same result as the -1 used in the other empty rows: the
    // count decides.
    QTest::addRow("all empty") << LoopMode::All << 0 << 0 << none << none << complete;
}

void TestPlaybackUtils::cursor()
{
    QFETCH(LoopMode, mode);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(std::optional<int>, next);
    QFETCH(std::optional<int>, previous);
    QFETCH(EndOfItem, end);
    QCOMPARE(PlaylistCursor::next(index, count, mode), next);
    QCOMPARE(PlaylistCursor::previous(index, count, mode), previous);
    QVERIFY(PlaylistCursor::endOfItem(index, count, mode) == end);
}

void TestPlaybackUtils::subjectDeliversLaterInOrder()
{
    ValueSubject<int> subject(1);
    QObject receiver;
    QList<int> seen;
    // Listening queues the current value as the first delivery, so 1 arrives ahead of the added 2
    // and 3. The values are not merged, although all three wait for one flush.
    subject.listen(&receiver, [&](const int &v) { seen << v; });
    subject.add(2);
    subject.add(3);
    QCOMPARE(subject.value(), 3); // readable at once
    QVERIFY(seen.isEmpty());      // never inside add()
    ManualClock::flush();
    QCOMPARE(seen, (QList<int>{1, 2, 3}));

    ValueSubject<int> empty;
    QList<int> late;
    empty.listen(&receiver, [&](const int &v) { late << v; });
    ManualClock::flush();
    QVERIFY(late.isEmpty()); // no value, nothing given first
}

void TestPlaybackUtils::subjectCloseAndCancel()
{
    ValueSubject<QString> subject(u"a"_s);
    QList<QString> seen;
    int closed = 0;
    // Held by pointer so that it can be destroyed between listen and the flush, while its first
    // delivery is still pending.
    auto receiver = std::make_unique<QObject>();
    QObject other;
    auto sub = subject.listen(&other, [&](const QString &v) { seen << v; }, [&] { ++closed; });
    subject.listen(receiver.get(), [&](const QString &v) { seen << u"dead:"_s + v; });
    receiver.reset(); // a dead receiver gets nothing
    ManualClock::flush();
    sub.cancel();
    subject.add(u"b"_s);
    ManualClock::flush();
    // Neither "b", added after the cancel, nor "dead:a" for the destroyed receiver may show up
    // here.
    QCOMPARE(seen, QList<QString>{u"a"_s});

    int closedLate = 0;
    subject.listen(&other, [](const QString &) {}, [&] { ++closed; });
    subject.close();
    subject.close();
    // Ignored after the close, which is why the value read at the end is still "b".
    subject.add(u"c"_s);
    // A listener that comes after the close is still told about it.
    subject.listen(&other, [](const QString &) {}, [&] { ++closedLate; });
    ManualClock::flush();
    // Stays at 1 for two reasons: the cancelled subscription is not told of the close, and the
    // second close reports nothing.
    QCOMPARE(closed, 1);
    QCOMPARE(closedLate, 1);
    QCOMPARE(subject.value(), u"b"_s);
}

void TestPlaybackUtils::manualClockOrder()
{
    ManualClock clock;
    const qint64 start = clock.nowMs();
    QStringList order;
    // Started first but due last, so the order of firing must follow the due time and not the
    // order of starting.
    clock.startTimer(300, [&] { order << u"t300"_s; });
    auto cancelled = clock.startTimer(100, [&] { order << u"cancelled"_s; });
    clock.startTimer(100, [&] { order << u"t100"_s; });
    // The lambda is gone after this statement while its coroutine still sleeps, so captures would
    // dangle. The pointers go in as parameters, which are copied into the coroutine's frame.
    [](Clock *c, QStringList *o) -> QCoro::Task<> {
        co_await c->sleep(200);
        *o << u"sleep200"_s;
    }(&clock, &order);
    cancelled.cancel();
    clock.advance(150);
    QCOMPARE(order, QStringList{u"t100"_s});
    // Reaches exactly 300: the sleep due at 200 runs first, and a timer due at the very end of the
    // step still fires.
    clock.advance(150);
    QCOMPARE(order, (QStringList{u"t100"_s, u"sleep200"_s, u"t300"_s}));
    QCOMPARE(clock.nowMs(), start + 300);
    QCOMPARE(clock.pendingTimers(), 0);
}

QTEST_GUILESS_MAIN(TestPlaybackUtils)
#include "tst_playback_utils.moc"
