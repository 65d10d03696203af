#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The question page: five fixed entries, the first open at the start; each
// entry opens and closes on its own.
class QuestionViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<int> expanded READ expanded NOTIFY changed)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString answer READ answer CONSTANT)
public:
    using QObject::QObject;

    QList<int> expanded() const { return m_expanded; }
    int count() const { return 5; }
    static QString question();
    static QString answer();

    Q_INVOKABLE void addIndexToList(int index);
    Q_INVOKABLE bool isExpanded(int index) const { return m_expanded.contains(index); }

Q_SIGNALS:
    void changed();

private:
    QList<int> m_expanded{0};
};
