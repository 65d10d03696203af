/*
 * Reads a server error answer from bytes down to the nested message, leaving an optional empty
 * where a member is missing or has the wrong type.
 */
#include "net/ErrMsgBean.h"

#include "net/NetResponse.h"

using namespace Qt::StringLiterals;

ErrBean ErrBean::fromJson(const QJsonObject &json)
{
    ErrBean bean;
    const QJsonValue message = json.value(u"message"_s);
    if (message.isString())
        bean.message = message.toString();
    return bean;
}

ErrMsgBean ErrMsgBean::fromJson(const QJsonObject &json)
{
    ErrMsgBean bean;
    const QJsonValue error = json.value(u"error"_s);
    if (error.isObject())
        bean.error = ErrBean::fromJson(error.toObject());
    return bean;
}

ErrMsgBean ErrMsgBean::fromBody(const QByteArray &body)
{
    const std::optional<QJsonValue> value = parseJsonValue(body);
    // Covers text that does not parse as well as valid JSON of another kind, such as an array.
    if (!value || !value->isObject())
        return {};
    return fromJson(value->toObject());
}
