/*
 * Checks how ValueSubject hands values to its listeners. add() changes value() at once, but
 * listeners hear of it later from the event loop, so the tests add first and then poll with the
 * QTRY macros. A listener is served until it cancels, its context object dies or the subject
 * closes.
 */
#include "base/ValueSubject.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstDownloadValueSubject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliversQueuedInOrder()
    {
        ValueSubject<int> subject;
        QVERIFY(!subject.hasValue());
        QObject context;
        QList<int> seen;
        subject.listen(&context, [&](const int &v) { seen << v; });
        subject.add(1);
        subject.add(2);
        QCOMPARE(subject.value(), 2); // readable at once
        QVERIFY(seen.isEmpty());                          // never inside add()
        QTRY_COMPARE(seen, (QList<int>{1, 2}));
    }

    void newListenerGetsCurrentValueFirst()
    {
        ValueSubject<QString> subject(u"a"_s);
        QObject context;
        QStringList seen;
        subject.listen(&context, [&](const QString &v) { seen << v; });
        subject.add(u"b"_s);
        QTRY_COMPARE(seen, (QStringList{u"a"_s, u"b"_s}));
    }

    void closeCancelAndContextDeath()
    {
        ValueSubject<int> subject;
        QObject kept;
        auto *dying = new QObject;
        QObject cancelled;
        QList<int> keptSeen, dyingSeen, cancelledSeen;
        int closedNotices = 0;
        subject.listen(&kept, [&](const int &v) { keptSeen << v; }, [&] { ++closedNotices; });
        subject.listen(dying, [&](const int &v) { dyingSeen << v; });
        auto sub = subject.listen(&cancelled, [&](const int &v) { cancelledSeen << v; });
        // The 1 is queued for all three listeners before the cancel and the delete, so those two
        // must also drop what is already waiting.
        subject.add(1);
        sub.cancel();
        delete dying;
        subject.close();
        subject.add(2); // ignored after close
        // The notice comes after the queued 1, so the lists can be compared without waiting.
        QTRY_COMPARE(closedNotices, 1);
        QCOMPARE(keptSeen, QList<int>{1});
        QVERIFY(dyingSeen.isEmpty());
        QVERIFY(cancelledSeen.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstDownloadValueSubject)
#include "tst_download_value_subject.moc"
