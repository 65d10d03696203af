#include "ui/WebEngineStart.h"

#include "base/LogUtils.h"
#include "ui/SceneGraphBackend.h"

#include <QCoreApplication>
#include <QOpenGLContext>

using namespace Qt::StringLiterals;

// Qt Gui's setter for the context QOpenGLContext::globalShareContext()
// returns. The application object calls it when Qt::AA_ShareOpenGLContexts
// is set before it is made; made later, the context is handed over the same
// way (the engine asks for the context, not for the attribute, which Qt
// refuses to take once the application object exists). Exported by Qt Gui;
// it has no public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace WebEngineStart {

void prepare()
{
    if (!SceneGraphBackend::isSoftware())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext;
    if (!context->create()) {
        LogUtils::error(u"no GL context could be made for the web pages"_s);
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
    // Goes where the application object's own would: at the start of its
    // destructor, while the display connection is still open. Routines run
    // last-added first, so the engine's clean-up (added when it started,
    // after this) is done by then.
    qAddPostRoutine([] {
        QOpenGLContext *shared = QOpenGLContext::globalShareContext();
        qt_gl_set_global_share_context(nullptr);
        delete shared;
    });
}

} // namespace WebEngineStart
