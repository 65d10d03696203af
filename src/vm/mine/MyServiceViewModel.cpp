/*
 * Both taps share one helper that looks up the stored address by its key, packs it with the
 * caller's title and pushes the web route in a spawned task.
 */
#include "vm/mine/MyServiceViewModel.h"

#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"

using namespace Qt::StringLiterals;

namespace {

void openWeb(const QString &title, QStringView key)
{
    const QVariantMap argument{{u"webTitle"_s, title}, {u"webUrl"_s, UserData::instance().getStringValue(key)}};
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/web"_s, argument));
}

} // namespace

void MyServiceViewModel::openUserAgreement(const QString &title)
{
    openWeb(title, PrefKeys::userAgreementUrl);
}

void MyServiceViewModel::openPrivacyPolicy(const QString &title)
{
    openWeb(title, PrefKeys::privacyPolicyUrl);
}
