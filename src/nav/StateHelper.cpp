/*
 * Keeps a process-wide tally of page types that each StateEx raises when built and lowers when
 * destroyed.
 */
#include "nav/StateHelper.h"

#include <QDateTime>
#include <QHash>

namespace {
QHash<QString, int> &registry()
{
    static QHash<QString, int> counts;
    return counts;
}
}

bool StateHelper::has(const QString &pageType)
{
    return count(pageType) > 0;
}

int StateHelper::count(const QString &pageType)
{
    return registry().value(pageType);
}

void StateHelper::add(const QString &pageType)
{
    ++registry()[pageType];
}

void StateHelper::remove(const QString &pageType)
{
    auto it = registry().find(pageType);
    if (it == registry().end())
        return;
    // The entry goes at zero: 2 becomes 1 and stays, 1 becomes 0 and is erased.
    if (--*it <= 0)
        registry().erase(it);
}

StateEx::StateEx(QString pageType)
    : m_pageType(std::move(pageType)), m_createdAtMs(QDateTime::currentMSecsSinceEpoch())
{
    // Reads the member, since the parameter has been moved from.
    StateHelper::add(m_pageType);
}

StateEx::~StateEx()
{
    StateHelper::remove(m_pageType);
}
