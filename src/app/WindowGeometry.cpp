#include "app/WindowGeometry.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {
// The window's own least size (Main.qml); a stored size below it came from
// elsewhere.
constexpr QSize kMinimum(480, 560);

// Qt::WindowActive shares the flags with the states: a window that is only
// active is in its normal state.
bool isNormal(const QWindow *window)
{
    return !(window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QList<QRect> availableGeometries()
{
    QList<QRect> out;
    // The primary screen first: it takes a window whose screen has gone.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        out << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            out << screen->availableGeometry();
    }
    return out;
}
} // namespace

QRect WindowGeometry::parse(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return {};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    if (values[2] <= 0 || values[3] <= 0)
        return {};
    return QRect(values[0], values[1], values[2], values[3]);
}

QRect WindowGeometry::fitted(QRect stored, const QList<QRect> &available, QSize minimum)
{
    if (available.isEmpty() || !stored.isValid())
        return stored;
    QRect screen = available.first();
    qint64 bestOverlap = 0;
    for (const QRect &candidate : available) {
        const QRect overlap = candidate.intersected(stored);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestOverlap) {
            bestOverlap = area;
            screen = candidate;
        }
    }
    const int width = std::min(std::max(stored.width(), minimum.width()), screen.width());
    const int height = std::min(std::max(stored.height(), minimum.height()), screen.height());
    const int x = std::clamp(stored.x(), screen.left(), screen.left() + screen.width() - width);
    const int y = std::clamp(stored.y(), screen.top(), screen.top() + screen.height() - height);
    return QRect(x, y, width, height);
}

QVariantMap WindowGeometry::initialProperties()
{
    const QRect stored = parse(UserData::instance().getStringValue(PrefKeys::windowGeometry));
    if (!stored.isValid())
        return {};
    const QRect rect = fitted(stored, availableGeometries(), kMinimum);
    return {{u"x"_s, rect.x()}, {u"y"_s, rect.y()}, {u"width"_s, rect.width()}, {u"height"_s, rect.height()}};
}

void WindowGeometry::restoreState(QQuickWindow *window)
{
    if (!window || !parse(UserData::instance().getStringValue(PrefKeys::windowGeometry)).isValid())
        return;
    // Its frame is known only now that it shows: the title bar too stays on
    // the screen.
    const QMargins margins = window->frameMargins();
    const QRect frame = window->frameGeometry();
    const QRect fit = fitted(frame, availableGeometries(),
                             kMinimum.grownBy(margins));
    if (fit != frame)
        window->setGeometry(fit.marginsRemoved(margins));
    if (opensMaximized())
        window->setWindowStates(Qt::WindowMaximized);
}

bool WindowGeometry::opensMaximized()
{
    return parse(UserData::instance().getStringValue(PrefKeys::windowGeometry)).isValid()
           && UserData::instance().getBoolValue(PrefKeys::windowMaximized) == true;
}

WindowGeometry::WindowGeometry(QQuickWindow *window, QObject *parent) : QObject(parent), m_window(window)
{
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, signal, this, &WindowGeometry::noteNormal);
    connect(window, &QWindow::windowStateChanged, this, [this] {
        // Some window managers report the maximized size before the state:
        // taken for a normal one, it gives way to the one before it.
        if (m_window && !isNormal(m_window) && m_normal == m_window->geometry() && m_previous.isValid())
            m_normal = m_previous;
    });
    noteNormal();
}

void WindowGeometry::noteNormal()
{
    if (!m_window || !isNormal(m_window) || m_window->geometry() == m_normal)
        return;
    m_previous = m_normal;
    m_normal = m_window->geometry();
}

void WindowGeometry::save()
{
    // A geometry change the window system has not reported yet counts too.
    noteNormal();
    if (!m_window || !m_normal.isValid())
        return;
    UserData &store = UserData::instance();
    store.setStringValue(PrefKeys::windowGeometry, u"%1,%2,%3,%4"_s.arg(m_normal.x()).arg(m_normal.y())
                                                       .arg(m_normal.width()).arg(m_normal.height()));
    store.setBoolValue(PrefKeys::windowMaximized, m_window->windowStates().testFlag(Qt::WindowMaximized));
}
