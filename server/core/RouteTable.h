#pragma once

#include "core/Http.h"

#include <algorithm>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace standin {

// Every registered pattern, so that an unknown path can be told apart from a
// known path asked with the wrong method (404 NoRoute vs 405).
class RouteTable
{
public:
    enum class Match { None, WrongMethod, Found };

    void add(Method method, const std::string &regex);
    Match match(const std::string &method, const std::string &path) const;

private:
    struct Entry
    {
        Method method;
        std::regex regex;
    };
    std::vector<Entry> m_entries;
};

RouteTable &routeTable();

} // namespace standin
