/*
 * Collects route installers during static initialisation and later runs them in order on one
 * context.
 */
#include "RouteRegistry.h"

#include <algorithm>

namespace standin {
namespace {
struct Entry
{
    std::string name;
    int order;
    RouteInstaller installer;
};

std::vector<Entry> &entries()
{
    // Built on first use, so registering works whichever source file is initialised first.
    static std::vector<Entry> list;
    return list;
}
} // namespace

bool registerRoutes(std::string name, int order, RouteInstaller installer)
{
    entries().push_back({std::move(name), order, std::move(installer)});
    return true;
}

void installAllRoutes(RouteContext &context)
{
    auto list = entries();
    // Stable, so installers with equal order keep their registration order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry &a, const Entry &b) { return a.order < b.order; });
    for (auto &entry : list)
        entry.installer(context);
}

} // namespace standin
