#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects every message that passes the global hook while it lives (the
// app's debug categories "heyin.net" and "heyin.tunnel" turned on), and
// hands each one on to the handler that was there before. Captures nest: an
// inner one (made and destroyed while an outer one lives) feeds the outer too.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &text) const;       // a line equal to text
    bool containsPart(const QString &part) const;   // a line containing part
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QtMessageHandler m_previous = nullptr;
    LogCapture *m_outer = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
