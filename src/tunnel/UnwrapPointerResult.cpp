/*
 * Turns a library reply into a SocketAddress or an exception. takeSocketAddressOrThrow first arms
 * the reply's release, then checks its kind and only then reads the address, because the
 * discriminant decides which union member is valid.
 */
#include "tunnel/UnwrapPointerResult.h"

#include "tunnel/QuarnDynamicLibrary.h"
#include "tunnel/QuarnException.h"

using namespace Qt::StringLiterals;

namespace UnwrapPointerResult {

namespace {

// Copies the text, so the string outlives the reply; a null pointer gives an empty string.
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

void throwOnErr(const quarn_result *result)
{
    if (result->discriminant == ResultUnionDiscriminant::error)
        throw QuarnException(textAt(result->payload.err.text));
}

void expectDiscriminant(const quarn_result *result, ResultUnionDiscriminant::Value expected)
{
    // An error reply leaves here with its own text, even if error was the expected kind.
    throwOnErr(result);
    const ResultUnionDiscriminant::Value found = ResultUnionDiscriminant::fromValue(result->discriminant);
    if (found != expected) {
        throw QuarnException(u"discriminant invalid: expected = "_s + ResultUnionDiscriminant::toText(expected)
                             + u", found = "_s + ResultUnionDiscriminant::toText(found));
    }
}

SocketAddress takeSocketAddressOrThrow(quarn_result *result)
{
    // A reply only exists once the library is open, so this cannot raise.
    struct FreeOnExit
    {
        quarn_free_result_fn freeResult;
        quarn_result *result;
        // Runs on return and on a throw alike, and only after the address is built, so the reply's
        // text is still readable while it is parsed.
        ~FreeOnExit() { freeResult(result); }
    } release{QuarnDynamicLibrary::instance().freeResultFn(), result};
    expectDiscriminant(result, ResultUnionDiscriminant::socketAddr);
    return socketAddress(result);
}

} // namespace UnwrapPointerResult
