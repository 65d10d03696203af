/*
 * Starts a details page from its route and keeps the bar alpha and current episode up to date for
 * QML. A subclass supplies the loading and the fade curve.
 */
#include "vm/program/DetailsPageViewModel.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"

DetailsPageViewModel::DetailsPageViewModel(QObject *parent)
    : QObject(parent)
{
    // Without a service at construction nothing is connected.
    if (AudioPlayerService *service = AppUtils::instance().audioService)
        connect(service, &AudioPlayerService::currentMediaItemChanged, this,
                &DetailsPageViewModel::currentEpisodeChanged);
}

DetailsPageViewModel::~DetailsPageViewModel() = default;

void DetailsPageViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
    // A null route is announced but does not use up the single start.
    if (route)
        start(route->argument().toMap());
}

void DetailsPageViewModel::start(const QVariantMap &arguments)
{
    if (m_started)
        return;
    // Set before begin, so a call made from inside it cannot start the page twice.
    m_started = true;
    m_userId = UserData::getInstance().getStringValue(PrefKeys::id);
    begin(arguments);
}

QString DetailsPageViewModel::currentEpisodeId() const
{
    AudioPlayerService *service = AppUtils::instance().audioService;
    const auto item = service ? service->currentMediaItem() : std::nullopt;
    return item ? episodeIdOf(*item) : QString();
}

void DetailsPageViewModel::changeBarBackground(double offset)
{
    const int alpha = alphaFor(offset);
    // Many offsets round to one alpha; QML hears only of real changes.
    if (alpha == m_barAlpha)
        return;
    m_barAlpha = alpha;
    Q_EMIT barAlphaChanged();
}
