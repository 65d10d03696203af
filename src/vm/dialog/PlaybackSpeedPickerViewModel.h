#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The speed picker's wheel: ten fixed speeds and the selected position, set
// from the opening speed only when the list holds exactly that value.
class PlaybackSpeedPickerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList speedList READ speedList CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    // The sheet's argument map; setting it selects the opening speed.
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY argumentChanged)

public:
    explicit PlaybackSpeedPickerViewModel(QObject *parent = nullptr);

    static const QList<double> &speeds();
    QVariantList speedList() const;
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // The argument map of the sheet: its "data" selects an exactly equal speed.
    Q_INVOKABLE void initFrom(const QVariant &argument);
    QVariant argument() const { return m_argument; }
    void setArgument(const QVariant &argument);
    // What "确认" closes the sheet with.
    Q_INVOKABLE QVariantMap confirmResult() const;

Q_SIGNALS:
    void selectedIndexChanged();
    void argumentChanged();

private:
    int m_selectedIndex = 2;
    QVariant m_argument;
};
