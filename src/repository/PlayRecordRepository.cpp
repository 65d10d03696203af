/*
 * Posts one event as compact JSON text and gives an empty text whether the request succeeded or
 * failed.
 */
#include "repository/PlayRecordRepository.h"

#include "repository/RepositorySupport.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

QCoro::Task<QString> PlayRecordRepository::addEpisodeRecord(QVariantMap params) const
{
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact);
    // The converter ignores the answer, so even one that is not JSON counts as success.
    return Repo::fetch<QString>({u"PlayRecordRepository"_s, u"addEpisodeRecord"_s},
                                RepoRequest::post(m_path, RequestBody(JsonText{text})),
                                [](const NetResult &) { return QString(); });
}
