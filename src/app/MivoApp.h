#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "app/QtTranslations.h"
#include "base/intl/LocalizationScope.h"
#include "vm/app/MivoViewModel.h"
class QQmlApplicationEngine;
class QQmlEngine;
class QJSEngine;
class QQuickWindow;
class WindowGeometry;

// The root application object: owns the QML engine with the window, the root
// view model and the one-time catalogue set-up after the first frame.
class MivoApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MivoViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(LocalizationScope *localizationScope READ localizationScope CONSTANT)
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
    LocalizationScope *localizationScope() const { return m_localizationScope; }
    bool localizationInitialized() const { return m_localizationInitialized; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *window() const;

    // Tears down the window and the engine; main() calls it before the
    // application object goes away.
    void shutdown();

Q_SIGNALS:
    void localizationInitializedChanged();

private:
    static void drawBeforeShowing(QQuickWindow *root);
    void onFirstFrame();
    void onDetached();

    MivoViewModel *m_viewModel = nullptr;
    LocalizationScope *m_localizationScope = nullptr;
    QtTranslations m_qtTranslations;
    bool m_localizationInitialized = false;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<WindowGeometry> m_geometry;
};

// QML's singleton MivoApp is the running root. Qt 6.4 builds a singleton with
// its default constructor whenever the class has one and ignores create();
// MivoApp has one, so QML reaches it through this foreign type, whose create()
// Qt does call.
struct MivoAppForeign
{
    Q_GADGET
    QML_FOREIGN(MivoApp)
    QML_NAMED_ELEMENT(MivoApp)
    QML_SINGLETON
public:
    static MivoApp *create(QQmlEngine *engine, QJSEngine *jsEngine) { return MivoApp::create(engine, jsEngine); }
};
