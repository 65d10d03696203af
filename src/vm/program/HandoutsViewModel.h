#pragma once

#include "nav/StateHelper.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The handouts page holds no state; the view model marks the page as open.
class HandoutsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit HandoutsViewModel(QObject *parent = nullptr) : QObject(parent) {}

private:
    StateEx m_state{QStringLiteral("HandoutsPage")};
};
