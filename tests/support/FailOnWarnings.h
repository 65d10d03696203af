#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

// Qt 6.4's animation clock stops its driver on its own while only timers run
// (it times them without the driver), and a stop it queued before may then
// find the driver stopped and say so. A race inside Qt that changes nothing
// on screen; every other warning still fails the test.
inline const QString kQtAnimationClockNote = QStringLiteral("QUnifiedTimer::stopAnimationDriver: driver is not running");

// Qt 6.4's views build the rows just past their edge ahead, over several
// turns; a model reset in the meantime (a category or tab switched while the
// list fills) has the view cancel a row the model no longer has, and Qt says
// so. The row is built again from the new model; nothing a listener sees.
inline const QString kQtDroppedRowNote = QStringLiteral("DelegateModel::cancel: index out range");

// Every warning fails the test but those that begin with one of
// `beginnings` and Qt's two notes above.
inline void failOnWarningsBut(const QStringList &beginnings = {})
{
    QStringList allowed;
    for (const QString &beginning : beginnings)
        allowed << QRegularExpression::escape(beginning);
    allowed << QRegularExpression::escape(kQtAnimationClockNote) + QStringLiteral("$")
            << QRegularExpression::escape(kQtDroppedRowNote);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!") + allowed.join(u'|') + QStringLiteral(").*")));
}

// Every warning fails the test, but Qt's notes above.
inline void failOnAnyWarning()
{
    failOnWarningsBut();
}
