#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "vm/app/MivoViewModel.h"
class QQmlApplicationEngine;
class QQmlEngine;
class QJSEngine;
class QQuickWindow;

// The root application object: owns the QML engine with the window, the root
// view model and the one-time catalogue set-up after the first frame.
class MivoApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(MivoViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(bool localizationInitialized READ localizationInitialized NOTIFY localizationInitializedChanged)
public:
    explicit MivoApp(QObject *parent = nullptr);
    ~MivoApp() override;

    // The instance that is running, or nullptr.
    static MivoApp *current();
    static MivoApp *create(QQmlEngine *, QJSEngine *);

    // Loads the root QML file. Returns false when nothing could be shown.
    bool run(const QUrl &mainQml = defaultMainQml());
    static QUrl defaultMainQml();

    MivoViewModel *viewModel() const { return m_viewModel; }
    bool localizationInitialized() const { return m_localizationInitialized; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *window() const;

    // Tears down the window and the engine; main() calls it before the
    // application object goes away.
    void shutdown();

Q_SIGNALS:
    void localizationInitializedChanged();

private:
    void onFirstFrame();
    void onDetached();

    MivoViewModel *m_viewModel = nullptr;
    bool m_localizationInitialized = false;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
