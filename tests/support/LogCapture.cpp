#include "support/LogCapture.h"

namespace {
LogCapture *g_active = nullptr;
}

LogCapture::LogCapture() : m_outer(g_active)
{
    g_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_active = m_outer;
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
