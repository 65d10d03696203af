#pragma once

// The whole app on the stand-in for the account pages: the preferences store
// opens before the app as at start-up, and each row starts signed out with
// empty preferences on the home frame.
#include "db/UserData.h"
#include "support/AppSignIn.h"
#include "support/PageRig.h"

class AccountPageRig : public PageRig
{
public:
    bool start()
    {
        if (!startServer())
            return false;
        UserData::getInstance();
        return startApp();
    }
    void stop()
    {
        PageRig::stop();
        UserData::instance().unloadForTesting();
    }

    // Fresh server data, signed out, no preferences, the home frame alone.
    bool reset()
    {
        if (!server.reset())
            return false;
        signOutApp();
        UserData::instance().removerPreferencesAllKey();
        return home();
    }
};
