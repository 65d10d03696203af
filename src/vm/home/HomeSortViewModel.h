#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The category tab's data (slot 3 of the home frame). Created once by the frame.
class HomeSortViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by StateHomeParentPage")
public:
    explicit HomeSortViewModel(QObject *parent = nullptr);
};
