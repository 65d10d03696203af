/*
 * Answers link launches for a test: `can` and `opens` are independent, so a launch is recorded
 * even when either of them is false.
 */
#pragma once

#include "base/UrlLauncherUtils.h"

#include <QList>
#include <QPair>

// Records every question and launch; answers as configured.
class FakeUrlLauncher : public UrlLauncher
{
public:
    bool can = true;
    bool opens = true;
    int asks = 0;
    QList<QPair<QUrl, Mode>> launches;

    bool canLaunch(const QUrl &) override
    {
        ++asks;
        return can;
    }
    bool launch(const QUrl &url, Mode mode) override
    {
        launches.append({url, mode});
        return opens;
    }
};
