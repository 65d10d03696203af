#include "core/RouteTable.h"

namespace standin {

void RouteTable::add(Method method, const std::string &regex)
{
    m_entries.push_back({method, std::regex(regex)});
}

RouteTable::Match RouteTable::match(const std::string &method, const std::string &path) const
{
    // Registration happens before the server listens, so reading needs no lock.
    Method wanted = Method::Get;
    if (method == "GET" || method == "HEAD")
        wanted = Method::Get;
    else if (method == "POST")
        wanted = Method::Post;
    else if (method == "PUT")
        wanted = Method::Put;
    else if (method == "DELETE")
        wanted = Method::Delete;
    else
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [&](const Entry &e) { return std::regex_match(path, e.regex); })
                   ? Match::WrongMethod
                   : Match::None;
    Match result = Match::None;
    for (const Entry &entry : m_entries) {
        if (!std::regex_match(path, entry.regex))
            continue;
        if (entry.method == wanted)
            return Match::Found;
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
