#include "TestProgram.h"

#include "nav/RouteEntry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A home, XDG folders and a temporary folder of the test's own for as long
// as it runs, removed when it ends: whatever a test, Qt's test mode
// (~/.qttest), the libraries under it or a program it starts write there
// never reaches the user's folders, and nothing is left behind. GStreamer's
// plugin registry, a cache every test shares and costs a second or more to
// rebuild, is kept beside the test programs instead.
class PrivateFolders
{
public:
    explicit PrivateFolders(std::string_view test)
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = (tmp && *tmp) ? tmp : "/tmp";
        pattern += '/';
        pattern += test;
        pattern += "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("test folders");
            std::abort();
        }
        m_root = pattern;
        // Whose run made the folder: the check after a run passes by the
        // folders of another checkout's tests running at the same time.
        if (const char *home = std::getenv("HOME")) {
            if (std::FILE *owner = std::fopen((m_root / ".heyin-run-home").c_str(), "w")) {
                std::fputs(home, owner);
                std::fclose(owner);
            }
        }
        set("HOME", m_root);
        set("XDG_CONFIG_HOME", m_root / ".config");
        set("XDG_DATA_HOME", m_root / ".local/share");
        set("XDG_CACHE_HOME", m_root / ".cache");
        set("XDG_STATE_HOME", m_root / ".local/state");
        set("TMPDIR", m_root / "tmp");
        if (!std::getenv("GST_REGISTRY"))
            setenv("GST_REGISTRY", (programFolder().parent_path() / "gstreamer-registry.bin").c_str(), 1);
    }
    ~PrivateFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    PrivateFolders(const PrivateFolders &) = delete;
    PrivateFolders &operator=(const PrivateFolders &) = delete;

    static std::filesystem::path programFolder()
    {
        std::error_code ignored;
        return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    }

private:
    static void set(const char *name, const std::filesystem::path &folder)
    {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        setenv(name, folder.c_str(), 1);
    }

    std::filesystem::path m_root;
};

int runTest(std::string_view name, TestMain main, int argc, char *argv[])
{
    // Started from anywhere, the test works in its program's folder, as under
    // CTest: the PNG grabs it leaves for review land in the build tree, never
    // in the checkout or wherever the shell stood.
    std::error_code ignored;
    std::filesystem::current_path(PrivateFolders::programFolder(), ignored);
    const PrivateFolders folders(name);
    return main(argc, argv);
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

void finishSuspendedWork()
{
    RouteResult::finishAll();
}

int run(int argc, char *argv[])
{
    // Started through a link named after the test (what CTest runs):
    // everything else on the command line is Qt Test's.
    const std::string_view self = argc > 0 ? baseName(argv[0]) : std::string_view();
    if (const auto found = registry().find(self); found != registry().end())
        return runTest(found->first, found->second, argc, argv);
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
            return runTest(found->first, found->second, count, args.data());
        }
    }
    std::fprintf(stderr, "usage: %s <test> [Qt Test options], or through the link named after the test; tests:\n",
                 argc > 0 ? argv[0] : "program");
    for (const auto &entry : registry())
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}

} // namespace heyin::testprogram
