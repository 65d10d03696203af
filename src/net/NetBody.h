#pragma once

#include "net/NetTransport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>
#include <variant>

// Query parameters in the caller's order. Values are texts, integers or
// booleans; each name and value is percent-encoded on its own ("+" as %2B,
// so "C++" arrives as "C++" and not as "C  ").
class QueryParams
{
public:
    QueryParams() = default;
    QueryParams(std::initializer_list<std::pair<QString, QVariant>> items) : m_items(items) {}
    static QueryParams fromMap(const QVariantMap &map); // key order of the map

    void add(const QString &name, const QVariant &value) { m_items.append({name, value}); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<std::pair<QString, QVariant>> &items() const { return m_items; }

    // "a=1&b=C%2B%2B"
    QByteArray encoded() const;

private:
    QList<std::pair<QString, QVariant>> m_items;
};

// A multipart/form-data body built as bytes, so it can be sent more than once.
class MultipartForm
{
public:
    MultipartForm();

    void addFile(const QString &field, const QString &fileName, const QByteArray &contentType,
                 const QByteArray &bytes);
    QByteArray contentType() const; // with the boundary
    QByteArray body() const;

private:
    QByteArray m_boundary;
    QByteArray m_parts;
};

// A JSON text that is already encoded, sent as it stands.
struct JsonText
{
    QByteArray text;
};

// The body of a POST: nothing, a JSON object or array, a JSON text or a form.
class RequestBody
{
public:
    RequestBody() = default;
    RequestBody(QJsonObject object) : m_value(std::move(object)) {}
    RequestBody(QJsonArray array) : m_value(std::move(array)) {}
    RequestBody(const QVariantMap &map) : m_value(QJsonObject::fromVariantMap(map)) {}
    RequestBody(JsonText text) : m_value(std::move(text)) {}
    RequestBody(MultipartForm form) : m_value(std::move(form)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    QByteArray contentType() const; // empty for no body
    QByteArray bytes() const;

private:
    std::variant<std::monostate, QJsonObject, QJsonArray, JsonText, MultipartForm> m_value;
};

// What a caller may add to one request: extra headers (e.g. "X-Device-Id"),
// and whether a 401 answer opens the login page. A load the listener did not
// ask for (one the app makes by itself at start) turns that off: an expired
// sign-in must not put the login page over the home frame on every start.
struct RequestOptions
{
    HeaderList headers;
    bool openLoginOn401 = true;
};
