#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

// The web addresses the server configures. A failed request gives the empty
// record (every address absent); callers keep what they stored then.
struct SettingWebBean
{
    Q_GADGET

public:
    std::optional<QString> userAgreementUrl{};
    std::optional<QString> privacyPolicyUrl{};
    std::optional<QString> aboutUsUrl{};
    std::optional<QString> faqUrl{};
    std::optional<QString> shareAppQrCodeUrl{};
    std::optional<QString> shareAppUrl{};
    std::optional<QString> webAppUrl{};

    static SettingWebBean fromJson(const QJsonObject &json);

    bool operator==(const SettingWebBean &) const = default;
};
