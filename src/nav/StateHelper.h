#pragma once

#include <QString>

// Which pages are open, by page type name. Counted, so with two pages of one
// type open, closing one keeps has() true.
class StateHelper
{
public:
    static bool has(const QString &pageType);
    static int count(const QString &pageType);

private:
    friend class StateEx;
    static void add(const QString &pageType);
    static void remove(const QString &pageType);
};

// Registers a page type for as long as it lives; a page's view model holds one.
class StateEx
{
public:
    explicit StateEx(QString pageType);
    ~StateEx();
    StateEx(const StateEx &) = delete;
    StateEx &operator=(const StateEx &) = delete;

    QString pageType() const { return m_pageType; }
    qint64 createdAtMs() const { return m_createdAtMs; }

private:
    QString m_pageType;
    qint64 m_createdAtMs = 0;
};
