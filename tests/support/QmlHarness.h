#pragma once

#include "ui/ImageUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QQmlEngine>
#include <QQmlError>
#include <QUrl>
#include <memory>

class QObject;
class QQmlComponent;
class QQuickItem;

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

// What the app does once its window is gone: the pictures the window showed
// leave Qt's cache with their textures, which would otherwise stay to the end
// of the process. List rows go with a deferred delete and hold their pictures
// until then.
inline void releaseClosedWindowPictures()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ImageUtils::releaseCachedPictures();
}

// Whether a network picture shown under `root` is still on its way (neither
// loaded nor failed).
bool hasPendingPicture(QQuickItem *root);
