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

private:
    struct Entry
    {
        Method method;
        std::regex regex;
        RouteHandler handler;
    };
    std::vector<Entry> m_entries;
};

RouteTable &routeTable();

} // namespace standin
