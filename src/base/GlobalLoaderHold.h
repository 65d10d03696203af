#pragma once

#include "base/GlobalLoader.h"

#include <QString>

// One show of the app-wide loader and the one hide that answers it. The hide
// comes from release() or, at the latest, when the hold goes away, so no way
// out of a flow (a raise, an early return, the page closing) leaves the loader
// up until its own timer.
class GlobalLoaderHold
{
public:
    GlobalLoaderHold(int durationSeconds, const QString &message)
    {
        GlobalLoader::instance().show(durationSeconds, message);
    }
    ~GlobalLoaderHold() { release(); }
    GlobalLoaderHold(const GlobalLoaderHold &) = delete;
    GlobalLoaderHold &operator=(const GlobalLoaderHold &) = delete;

    void release()
    {
        if (!m_shown)
            return;
        m_shown = false;
        GlobalLoader::instance().hide();
    }

private:
    bool m_shown = true;
};
