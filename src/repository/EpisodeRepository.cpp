/*
 * Fetches episode lists, single episodes and the favourite state, and toggles favourites. A method
 * pairs a RepoCall carrying a method name with a RepoRequest and a converter for the answer, then
 * hands the three to Repo. The Repo::fetch forms fold a failed request into an ordinary value,
 * while the Repo::fetchResult forms keep the failure visible in a RepoResult. No state changes
 * between calls: the path members are const, so methods may run in any order or overlap.
 */
#include "repository/EpisodeRepository.h"

#include "repository/RepositorySupport.h"

using namespace Qt::StringLiterals;

namespace {
RepoCall episodeCall(const char *method)
{
    return {u"EpisodeRepository"_s, QString::fromLatin1(method)};
}

// The favourite toggle's answer: null false, a boolean itself, anything else
// true exactly when its text in lower case is "true".
bool favouriteToggleAnswer(const NetResult &answer)
{
    // A JSON true gives true and the text "TRUE" is lowered and gives true, while null, the number
    // 1 and the text "1" all give false.
    const QJsonValue value = answer.json();
    if (value.isBool())
        return value.toBool();
    // Only a text can read "true"; numbers, objects and arrays never do.
    return value.isString() && value.toString().toLower() == u"true"_s;
}
} // namespace

QCoro::Task<QList<AudioBean>> EpisodeRepository::queryPodcastAllEpisodeList(QVariantMap params) const
{
    return Repo::fetch<QList<AudioBean>>(episodeCall("queryPodcastAllEpisodeList"),
                                         RepoRequest::get(m_listPath, QueryParams::fromMap(params)),
                                         &Repo::list<AudioBean>);
}

QCoro::Task<RepoResult<QList<AudioBean>>> EpisodeRepository::queryPodcastAllEpisodeListResult(QVariantMap params) const
{
    // The call carries the plain method's name, so both variants identify themselves to Repo as
    // the same request.
    return Repo::fetchResult<QList<AudioBean>>(episodeCall("queryPodcastAllEpisodeList"),
                                               RepoRequest::get(m_listPath, QueryParams::fromMap(params)),
                                               &Repo::list<AudioBean>);
}

QCoro::Task<QList<AudioBean>> EpisodeRepository::searchAllEpisodeByPlatform(QVariantMap params) const
{
    // Same path as the podcast list; only the caller's parameters turn it into a search, so a
    // change to m_listPath moves both.
    return Repo::fetch<QList<AudioBean>>(episodeCall("searchAllEpisodeByPlatform"),
                                         RepoRequest::get(m_listPath, QueryParams::fromMap(params)),
                                         &Repo::list<AudioBean>);
}

QCoro::Task<QList<AudioBean>> EpisodeRepository::queryMyCollectEpisodeList(QVariantMap params) const
{
    return Repo::valueOf(queryMyCollectEpisodeListResult(std::move(params)));
}

QCoro::Task<RepoResult<QList<AudioBean>>> EpisodeRepository::queryMyCollectEpisodeListResult(QVariantMap params) const
{
    return Repo::fetchResult<QList<AudioBean>>(episodeCall("queryMyCollectEpisodeList"),
                                               RepoRequest::get(m_favoritePath, QueryParams::fromMap(params)),
                                               &Repo::list<AudioBean>);
}

QCoro::Task<AudioBean> EpisodeRepository::queryEpisodeByEpisodeId(QString episodeId) const
{
    // The id goes under the list path here, whereas getEpisodeById puts it under m_stem, so the
    // two ask different endpoints.
    return Repo::fetch<AudioBean>(episodeCall("queryEpisodeByEpisodeId"),
                                  RepoRequest::get(RepoPath::join(m_listPath, episodeId)), &Repo::object<AudioBean>);
}

QCoro::Task<std::optional<AudioBean>> EpisodeRepository::getEpisodeById(QString episodeId) const
{
    return Repo::fetch<std::optional<AudioBean>>(
        episodeCall("getEpisodeById"), RepoRequest::get(RepoPath::join(m_stem, episodeId)),
        [](const NetResult &answer) -> std::optional<AudioBean> {
            // A null answer has to be caught before the conversion, otherwise it would reach
            // objectOf as if it were an episode.
            if (answer.isAbsent())
                return std::nullopt;
            return objectOf<AudioBean>(answer.json());
        },
        std::nullopt);
}

QCoro::Task<bool> EpisodeRepository::queryEpisodeIsFavorite(QString episodeId) const
{
    return Repo::fetch<bool>(episodeCall("queryEpisodeIsFavorite"),
                             RepoRequest::get(RepoPath::join(m_stem, episodeId, m_isFavoritedSuffix)),
                             &Repo::boolean);
}

QCoro::Task<bool> EpisodeRepository::addOrCancelEpisodeFavorite(QString episodeId) const
{
    // False can mean a removed favourite or a failed request; toggleEpisodeFavorite separates the
    // two. Repeating the call undoes the first one.
    return Repo::fetch<bool>(episodeCall("addOrCancelEpisodeFavorite"),
                             RepoRequest::post(RepoPath::join(m_stem, episodeId, m_favUnfavSuffix)),
                             &favouriteToggleAnswer);
}

QCoro::Task<std::optional<bool>> EpisodeRepository::toggleEpisodeFavorite(QString episodeId) const
{
    // Members are read only before the wait, so the repository may be gone when the answer
    // arrives; keep the lines after co_await free of them.
    auto request = Repo::fetchResult<bool>(episodeCall("addOrCancelEpisodeFavorite"),
                                           RepoRequest::post(RepoPath::join(m_stem, episodeId, m_favUnfavSuffix)),
                                           &favouriteToggleAnswer);
    const RepoResult<bool> result = co_await request;
    if (!result.ok())
        co_return std::nullopt;
    co_return result.value();
}
