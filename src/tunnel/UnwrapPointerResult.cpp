#include "tunnel/UnwrapPointerResult.h"

#include "tunnel/QuarnDynamicLibrary.h"
#include "tunnel/QuarnException.h"

#include <QMetaEnum>

using namespace Qt::StringLiterals;

namespace ResultUnionDiscriminant {
QString toString(Value value)
{
    return u"ResultUnionDiscriminant."_s + QString::fromLatin1(QMetaEnum::fromType<Value>().valueToKey(value));
}
}

namespace UnwrapPointerResult {

namespace {

QString textAt(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

SocketAddress socketAddress(const quarn_result *result)
{
    const QString ip = textAt(result->payload.socket_addr.ip);
    QHostAddress host;
    // Only a numeric address: a host name here would mean a lookup nobody asked for.
    if (ip.isEmpty() || !host.setAddress(ip))
        throw QuarnException(u"invalid proxy address: "_s + ip);
    return SocketAddress{host, result->payload.socket_addr.port};
}

} // namespace

ResultUnionDiscriminant::Value discriminantFromValue(int value)
{
    switch (value) {
    case ResultUnionDiscriminant::error:
    case ResultUnionDiscriminant::unit:
    case ResultUnionDiscriminant::socketAddr:
        return ResultUnionDiscriminant::Value(value);
    default:
        throw QuarnException(u"invalid discriminant value"_s);
    }
}

void throwOnErr(const quarn_result *result)
{
    if (result->discriminant == ResultUnionDiscriminant::error)
        throw QuarnException(textAt(result->payload.err.text));
}

void expectDiscriminant(const quarn_result *result, ResultUnionDiscriminant::Value expected)
{
    throwOnErr(result);
    const ResultUnionDiscriminant::Value found = discriminantFromValue(result->discriminant);
    if (found != expected) {
        throw QuarnException(u"discriminant invalid: expected = "_s + ResultUnionDiscriminant::toString(expected)
                             + u", found = "_s + ResultUnionDiscriminant::toString(found));
    }
}

SocketAddress takeSocketAddressOrThrow(quarn_result *result)
{
    // A reply only exists once the library is open, so this cannot raise.
    struct FreeOnExit
    {
        quarn_free_result_fn freeResult;
        quarn_result *result;
        ~FreeOnExit() { freeResult(result); }
    } release{QuarnDynamicLibrary::instance().freeResultFn(), result};
    expectDiscriminant(result, ResultUnionDiscriminant::socketAddr);
    return socketAddress(result);
}

} // namespace UnwrapPointerResult
