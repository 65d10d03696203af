/*
 * Turns a Range header into the part of a file to send. The pattern captures the digits on each
 * side of the dash, and which side is empty decides between a suffix, an open range and a closed
 * one.
 */
#include "media/ByteRange.h"

#include <QRegularExpression>
#include <QString>

namespace standin {

namespace {
ByteRange whole(qint64 size)
{
    return {ByteRange::Whole, 0, size};
}
} // namespace

ByteRange decideRange(const std::string &header, qint64 size)
{
    const QString value = QString::fromLatin1(header.data(), qsizetype(header.size())).trimmed();
    if (value.isEmpty())
        return whole(size);
    static const QRegularExpression single(QStringLiteral("^bytes\\s*=\\s*([0-9]*)\\s*-\\s*([0-9]*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto match = single.match(value);
    if (!match.hasMatch())
        return whole(size);
    const QString first = match.captured(1);
    const QString last = match.captured(2);
    if (first.isEmpty() && last.isEmpty())
        return whole(size);
    if (first.isEmpty()) {
        bool ok = false;
        const qint64 suffix = last.toLongLong(&ok);
        if (ok && suffix == 0)
            return {ByteRange::Unsatisfiable, 0, 0};
        if (size == 0)
            return {ByteRange::Unsatisfiable, 0, 0};
        // With 1000 bytes, -300 gives offset 700 and length 300, and -5000 gives all 1000. As the
        // text is all digits, a failed conversion can only mean a number too large for qint64.
        const qint64 length = ok ? qMin(suffix, size) : size; // an overlong suffix means the whole file
        return {ByteRange::Partial, size - length, length};
    }
    bool ok = false;
    const qint64 start = first.toLongLong(&ok);
    // A start too large to convert lies past any end. An empty file always stops here, since even
    // 0 >= 0 holds.
    if (!ok || start >= size)
        return {ByteRange::Unsatisfiable, 0, 0};
    qint64 end = size - 1;
    if (!last.isEmpty()) {
        bool lastOk = false;
        const qint64 wanted = last.toLongLong(&lastOk);
        // A reversed range such as 5-2 is malformed and ignored, but only when its start lies
        // inside the file.
        if (lastOk && wanted < start)
            return whole(size);
        if (lastOk)
            end = qMin(wanted, size - 1);
    }
    // Both ends are inclusive: 0-499 is 500 bytes.
    return {ByteRange::Partial, start, end - start + 1};
}

} // namespace standin
