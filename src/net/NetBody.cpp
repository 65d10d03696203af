/*
 * Turns query parameters and request bodies into the bytes that go on the wire. A RequestBody
 * holds one alternative at a time, and contentType() and bytes() both go by it, so they must agree
 * on a new kind of body. A form collects its parts in memory and gets its closing line only when
 * body() is called.
 */
#include "net/NetBody.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

using namespace Qt::StringLiterals;

QueryParams QueryParams::fromMap(const QVariantMap &map)
{
    QueryParams params;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        params.add(it.key(), it.value());
    return params;
}

namespace {
QString queryText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"true"_s : u"false"_s;
    return value.toString();
}
} // namespace

QByteArray QueryParams::encoded() const
{
    QByteArray out;
    for (const auto &[name, value] : m_items) {
        if (!out.isEmpty())
            out += '&';
        // An empty value still gives "name=", so the parameter is not lost.
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(queryText(value));
    }
    return out;
}

MultipartForm::MultipartForm()
{
    // Up to 32 random hex digits. File bytes are not searched for the boundary, so its length is
    // what makes a clash unlikely.
    m_boundary = "----heyin" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

namespace {
// A quote or a line break would end the header value early.
QByteArray escapeHeaderParam(const QString &value)
{
    QByteArray out = value.toUtf8();
    // A file named a"b.png is sent as a%22b.png.
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}
} // namespace

void MultipartForm::addFile(const QString &field, const QString &fileName, const QByteArray &contentType,
                            const QByteArray &bytes)
{
    m_parts += "--" + m_boundary + "\r\n";
    m_parts += "Content-Disposition: form-data; name=\"" + escapeHeaderParam(field) + "\"; filename=\""
        + escapeHeaderParam(fileName) + "\"\r\n";
    m_parts += "Content-Type: " + contentType + "\r\n\r\n";
    // Copied unchanged, so binary content survives; the line break after it belongs to the next
    // boundary line.
    m_parts += bytes;
    m_parts += "\r\n";
}

QByteArray MultipartForm::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartForm::body() const
{
    // m_parts itself stays open, so body() can be called again.
    return m_parts + "--" + m_boundary + "--\r\n";
}

QByteArray RequestBody::contentType() const
{
    if (isEmpty())
        return {};
    if (const auto *form = std::get_if<MultipartForm>(&m_value))
        return form->contentType();
    return "application/json";
}

QByteArray RequestBody::bytes() const
{
    // The last branch serves the form; a new alternative without its own branch or a body() method
    // does not compile.
    return std::visit(
        [](const auto &v) -> QByteArray {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, QJsonObject>)
                return QJsonDocument(v).toJson(QJsonDocument::Compact);
            else if constexpr (std::is_same_v<T, QJsonArray>)
                return QJsonDocument(v).toJson(QJsonDocument::Compact);
            else if constexpr (std::is_same_v<T, JsonText>)
                return v.text;
            else
                return v.body();
        },
        m_value);
}
