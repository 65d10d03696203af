#include "repository/MeRepository.h"

#include "repository/RepositorySupport.h"

using namespace Qt::StringLiterals;

const QString MeRepository::kDevicePath = u"/api/podcast-management/device"_s;

QCoro::Task<DefUserBean> MeRepository::createDefUserIdByNoLogin(QVariantMap body)
{
    // A map always travels as a JSON object, an empty one as "{}".
    co_return co_await Repo::fetch<DefUserBean>(RepoCall{u"MeRepository"_s, u"createDefUserIdByNoLogin"_s},
                                                RepoRequest::post(kDevicePath, QJsonObject::fromVariantMap(body)),
                                                &Repo::object<DefUserBean>);
}
