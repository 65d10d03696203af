#pragma once

#include "tunnel/QuarnAbi.h"
#include "tunnel/ResultUnionDiscriminant.h"
#include "tunnel/SocketAddress.h"

// Reading a tunnel library's reply. Every reader takes the reply's ownership:
// the reply is handed back to the library exactly once, also when reading raises.
namespace UnwrapPointerResult {

// The address in a socketAddr reply; raises QuarnException for an error reply,
// an unknown discriminant or another kind of reply.
SocketAddress takeSocketAddressOrThrow(quarn_result *result);

// Raise unless the reply is of the expected kind (the reply stays the caller's).
void expectDiscriminant(const quarn_result *result, ResultUnionDiscriminant::Value expected);

// Raise the library's own error text for an error reply.
void throwOnErr(const quarn_result *result);

} // namespace UnwrapPointerResult
