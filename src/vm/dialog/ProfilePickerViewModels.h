#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A profile wheel sheet: fixed labels and the selected position, which starts
// on the first label whatever the stored value. "确认" closes the sheet with
// {"data": position + 1}.
class ProfileWheelViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(int selectedPosition READ selectedPosition WRITE setSelectedPosition NOTIFY selectedPositionChanged)
public:
    QStringList labels() const { return m_labels; }
    int selectedPosition() const { return m_selectedPosition; }
    void setSelectedPosition(int position);
    Q_INVOKABLE QVariantMap confirmResult() const;

Q_SIGNALS:
    void selectedPositionChanged();

protected:
    ProfileWheelViewModel(QStringList labels, QObject *parent);

private:
    QStringList m_labels;
    int m_selectedPosition = 0;
};

// The age ranges, "20岁以下" to "60以上".
class AgePickerViewModel : public ProfileWheelViewModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AgePickerViewModel(QObject *parent = nullptr);
};

// "男", "女".
class GenderPickerViewModel : public ProfileWheelViewModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit GenderPickerViewModel(QObject *parent = nullptr);
};
