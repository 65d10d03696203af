#pragma once

#include <QList>
#include <QQmlEngine>
#include <QQmlError>
#include <QUrl>
#include <memory>

class QObject;
class QQmlComponent;

// A QML engine set up like the app's (registerQmlTypes, Material style) that
// records every warning, so a test can fail on any of them.
class QmlHarness
{
public:
    QmlHarness();
    ~QmlHarness();

    QQmlEngine &engine() { return *m_engine; }
    // Creates the component at url (qrc:/qt/qml/Heyin/...) or from inline source.
    std::unique_ptr<QObject> create(const QUrl &url, const QVariantMap &initialProperties = {});
    std::unique_ptr<QObject> createFromSource(const QByteArray &qml, const QVariantMap &initialProperties = {});

    QList<QQmlError> warnings() const { return m_warnings; }
    QString warningText() const;
    // The warnings after the first `from` of them, one a line; empty when none came.
    QString warningTextSince(qsizetype from) const;

private:
    std::unique_ptr<QObject> createFrom(QQmlComponent &component, const QVariantMap &initialProperties);

    std::unique_ptr<QQmlEngine> m_engine;
    QList<QQmlError> m_warnings;
};
