/*
 * Fetches the settings record with one GET that has no query parameters, passes the caller's
 * request options along and lets Repo::fetch turn the answer into a SettingWebBean.
 */
#include "repository/SettingRepository.h"

#include "repository/RepositorySupport.h"

using namespace Qt::StringLiterals;

const QString SettingRepository::kSettingsPath = u"/api/podcast-management/flutter-setting/get"_s;

QCoro::Task<SettingWebBean> SettingRepository::querySettingWebUrlBean(RequestOptions options)
{
    co_return co_await Repo::fetch<SettingWebBean>(RepoCall{u"SettingRepository"_s, u"querySettingWebUrlBean"_s},
                                                   RepoRequest::get(kSettingsPath, {}, std::move(options)),
                                                   &Repo::object<SettingWebBean>);
}
