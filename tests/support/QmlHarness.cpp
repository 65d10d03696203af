#include "support/QmlHarness.h"

#include "app/QmlRegistration.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>

QmlHarness::QmlHarness()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_engine = std::make_unique<QQmlEngine>();
    registerQmlTypes(*m_engine);
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(),
                     [this](const QList<QQmlError> &list) { m_warnings << list; });
}

QmlHarness::~QmlHarness()
{
    m_engine.reset();
    // A test closes the windows made here before their harness goes: their
    // pictures leave Qt's cache now, as in the app, not at the end of the
    // process (the sanitizers' leak check would count them).
    releaseClosedWindowPictures();
}

std::unique_ptr<QObject> QmlHarness::create(const QUrl &url, const QVariantMap &initialProperties)
{
    QQmlComponent component(m_engine.get(), url);
    return createFrom(component, initialProperties);
}

std::unique_ptr<QObject> QmlHarness::createFromSource(const QByteArray &qml, const QVariantMap &initialProperties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/inline.qml")));
    return createFrom(component, initialProperties);
}

std::unique_ptr<QObject> QmlHarness::createFrom(QQmlComponent &component, const QVariantMap &initialProperties)
{
    // Qt 6.4 crashes in createWithInitialProperties() on a component that did not compile.
    if (component.isError()) {
        m_warnings << component.errors();
        return {};
    }
    std::unique_ptr<QObject> object(component.createWithInitialProperties(initialProperties));
    if (!object)
        m_warnings << component.errors();
    return object;
}

QString QmlHarness::warningText() const
{
    QStringList parts;
    for (const QQmlError &e : m_warnings)
        parts << e.toString();
    return parts.join(u'\n');
}

QString QmlHarness::warningTextSince(qsizetype from) const
{
    QStringList parts;
    for (qsizetype i = from; i < m_warnings.size(); ++i)
        parts << m_warnings.at(i).toString();
    return parts.join(u'\n');
}

// (Over the web view's drawing item too, whose type UBSan cannot read: the
// calls are sound.)
__attribute__((no_sanitize("vptr"))) bool hasPendingPicture(QQuickItem *root)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *item : children) {
        if (!item->isVisible())
            continue;
        if (item->property("usable").toBool() && !item->property("loaded").toBool() && !item->property("failed").toBool())
            return true;
        if (hasPendingPicture(item))
            return true;
    }
    return false;
}
