#pragma once

#include <QtGlobal>
#include <string>

namespace standin {

// What a "Range" request header asks of a file of `size` bytes.
struct ByteRange
{
    enum Kind { Whole, Partial, Unsatisfiable };
    Kind kind = Whole;
    qint64 offset = 0;
    qint64 length = 0;
};

// bytes=N-, bytes=N-M, bytes=-K → Partial; a start at or past the end, or a
// zero suffix → Unsatisfiable; no header, several ranges, another unit or a
// malformed value → Whole (a server may ignore a Range it does not serve).
ByteRange decideRange(const std::string &header, qint64 size);

} // namespace standin
