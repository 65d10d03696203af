#pragma once

#include "core/Http.h"

#include <algorithm>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace standin {

// Every registered pattern (and its handler), so that an unknown path can be told apart from a
// known path asked with the wrong method (404 NoRoute vs 405).
class RouteTable
{
public:
    enum class Match { None, WrongMethod, Found };

    void add(Method method, const std::string &regex, RouteHandler handler = {});
    Match match(const std::string &method, const std::string &path) const;
    // Runs the route for the request's method and path, as the HTTP library's
    // own routing would (for a request the library refused to route). False
    // when no route takes it.
    bool dispatch(httplib::Request &req, httplib::Response &res) const;

    // The registered routes in order, and which of them takes a request (-1:
    // none); the fuzz corpus check counts the routes its inputs reach.
    int size() const { return int(m_entries.size()); }
    std::string pattern(int index) const { return m_entries.at(size_t(index)).pattern; }
    Method method(int index) const { return m_entries.at(size_t(index)).method; }
    int indexOf(const std::string &method, const std::string &path) const;

private:
    struct Entry
    {
        Method method;
        std::regex regex;
        RouteHandler handler;
        std::string pattern;
    };
    std::vector<Entry> m_entries;
};

RouteTable &routeTable();

} // namespace standin
