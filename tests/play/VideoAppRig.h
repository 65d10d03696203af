#pragma once

// The whole app on the stand-in for the video page: the page's waits run on a
// manual clock, the preferences store is loaded as at start-up, and the page
// shown is read by the names of its items.
#include "VideoPageFixture.h"
#include "support/PageRig.h"

class VideoAppRig : public PageRig
{
public:
    ManualClock clock;

    bool start()
    {
        if (!PageRig::start())
            return false;
        UserData::getInstance();
        VideoPlayingPageState::setClock(&clock);
        return true;
    }
    void stop()
    {
        VideoPlayingPageState::setClock(nullptr);
        PageRig::stop();
    }

    // Signed in as user/demo with its id stored, or signed out without one.
    void signIn(bool on)
    {
        UserData::instance().setStringValue(PrefKeys::id, on ? VideoPage::sid(QStringLiteral("user/demo")) : QString());
        if (on)
            signInAs(server);
        else
            signOutApp();
    }

    // A seeded episode's record that plays the seeded MP4.
    AudioBean clipRecord(const QString &episodeSlug, const QString &podcastSlug) const
    {
        return VideoPage::clipRecord(server, episodeSlug, podcastSlug);
    }

    // The controller of the video page on top.
    VideoPlayingPageState *pageState() const
    {
        QQuickItem *page = currentPage();
        return page ? page->property("pageState").value<VideoPlayingPageState *>() : nullptr;
    }
    // The page's visible item by that name, else a hidden one.
    QQuickItem *item(const QString &name) const
    {
        const QList<QQuickItem *> items = visibleItems(currentPage(), name);
        return items.isEmpty() ? currentPage()->findChild<QQuickItem *>(name) : items.first();
    }
    bool visible(const QString &name) const { return !visibleItems(currentPage(), name).isEmpty(); }
};
