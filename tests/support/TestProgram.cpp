#include "TestProgram.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace heyin::testprogram {
namespace {

std::map<std::string, TestMain, std::less<>> &registry()
{
    static std::map<std::string, TestMain, std::less<>> tests;
    return tests;
}

std::string_view baseName(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return path;
}

} // namespace

bool add(const char *sourceFile, TestMain main)
{
    std::string_view name = baseName(sourceFile);
    name = name.substr(0, name.find('.'));
    const bool added = registry().emplace(std::string(name), main).second;
    if (!added) {
        // Two sources of one program with the same base name: neither could
        // be picked, so the program must not start at all.
        std::fprintf(stderr, "two tests named %.*s in one program\n", int(name.size()), name.data());
        std::abort();
    }
    return added;
}

int run(int argc, char *argv[])
{
    // Started through a link named after the test (what CTest runs):
    // everything else on the command line is Qt Test's.
    const std::string_view self = argc > 0 ? baseName(argv[0]) : std::string_view();
    if (const auto found = registry().find(self); found != registry().end())
        return found->second(argc, argv);
    // Or the program itself with the test's name first: the test sees the
    // command line it would through its link, so its application name (and
    // with it its settings and data folders) is the test's own.
    if (argc > 1) {
        if (const auto found = registry().find(std::string_view(argv[1])); found != registry().end()) {
            const std::string_view program(argv[0]);
            std::string asLink(program.substr(0, program.size() - self.size()));
            asLink += found->first;
            std::vector<char *> args{asLink.data()};
            args.insert(args.end(), argv + 2, argv + argc);
            args.push_back(nullptr);
            int count = argc - 1;
            return found->second(count, args.data());
        }
    }
    std::fprintf(stderr, "usage: %s <test> [Qt Test options], or through the link named after the test; tests:\n",
                 argc > 0 ? argv[0] : "program");
    for (const auto &entry : registry())
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}

} // namespace heyin::testprogram
