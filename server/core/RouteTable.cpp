/*
 * Keeps the routes in registration order and compares requests with them by method and whole path.
 * The pre-routing step asks match whether a path is known, while dispatch runs the first fitting
 * handler and indexOf only reports its position. They share one table, which has to be filled
 * before requests arrive.
 */
#include "core/RouteTable.h"

#include <httplib.h>

namespace standin {

namespace {

// HEAD is looked up as GET, so a GET route answers both. Any method outside these five, PATCH for
// instance, has no value here.
std::optional<Method> methodOf(const std::string &method)
{
    if (method == "GET" || method == "HEAD")
        return Method::Get;
    if (method == "POST")
        return Method::Post;
    if (method == "PUT")
        return Method::Put;
    if (method == "DELETE")
        return Method::Delete;
    return std::nullopt;
}

} // namespace

void RouteTable::add(Method method, const std::string &regex, RouteHandler handler)
{
    m_entries.push_back({method, std::regex(regex), std::move(handler), regex});
}

int RouteTable::indexOf(const std::string &method, const std::string &path) const
{
    const std::optional<Method> wanted = methodOf(method);
    if (!wanted)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].method == *wanted && std::regex_match(path, m_entries[i].regex))
            return int(i);
    }
    return -1;
}

bool RouteTable::dispatch(httplib::Request &req, httplib::Response &res) const
{
    const std::optional<Method> wanted = methodOf(req.method);
    if (!wanted)
        return false;
    for (const Entry &entry : m_entries) {
        // The pattern is tried last, so when the handler runs, req.matches holds this entry's
        // captures. They point into req.path, which must stay unchanged while they are read.
        // Entries without a handler are passed over.
        if (entry.method != *wanted || !entry.handler || !std::regex_match(req.path, req.matches, entry.regex))
            continue;
        entry.handler(req, res);
        return true;
    }
    return false;
}

RouteTable::Match RouteTable::match(const std::string &method, const std::string &path) const
{
    // Registration happens before the server listens, so reading needs no lock.
    const std::optional<Method> known = methodOf(method);
    // No route can be registered for such a method, so a path that fits any pattern is enough for
    // WrongMethod.
    if (!known)
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [&](const Entry &e) { return std::regex_match(path, e.regex); })
                   ? Match::WrongMethod
                   : Match::None;
    const Method wanted = *known;
    Match result = Match::None;
    for (const Entry &entry : m_entries) {
        if (!std::regex_match(path, entry.regex))
            continue;
        if (entry.method == wanted)
            return Match::Found;
        // The search goes on, because a later entry may have the same path with the wanted method.
        result = Match::WrongMethod;
    }
    return result;
}

RouteTable &routeTable()
{
    static RouteTable table;
    return table;
}

} // namespace standin
