#include "support/LogCapture.h"

#include <QLoggingCategory>

namespace {
LogCapture *g_active = nullptr;
}

// A capture sees the lines a normal run keeps to debug categories (one per
// request, the tunnel's absence) as well: tests read them.
LogCapture::LogCapture() : m_outer(g_active)
{
    g_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    if (!m_outer)
        QLoggingCategory::setFilterRules(QStringLiteral("heyin.net.debug=true\nheyin.tunnel.debug=true"));
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_active = m_outer;
    if (!m_outer)
        QLoggingCategory::setFilterRules(QString());
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Every live capture gets the line; then the handler that was there
    // before the outermost one.
    QtMessageHandler next = nullptr;
    for (LogCapture *capture = g_active; capture; capture = capture->m_outer) {
        QMutexLocker lock(&capture->m_mutex);
        capture->m_lines << message;
        next = capture->m_previous;
    }
    if (next)
        next(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString &text) const
{
    return lines().contains(text);
}

bool LogCapture::containsPart(const QString &part) const
{
    const QStringList all = lines();
    return std::any_of(all.cbegin(), all.cend(), [&](const QString &l) { return l.contains(part); });
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}
