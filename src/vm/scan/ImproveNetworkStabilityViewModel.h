#pragma once

#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The network configuration page ("/scan/improve_network_stability"): opens
// the QR scanner and confirms a configuration it brings back.
class ImproveNetworkStabilityViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ImproveNetworkStabilityViewModel(QObject *parent = nullptr);

    // "添加二维码": pushes the scanner and waits for it.
    Q_INVOKABLE void addQrCode();
    QCoro::Task<> openScanner();

private:
    StateEx m_state{QStringLiteral("ImproveNetworkStabilityPage")};
};
