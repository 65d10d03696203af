// Names file and line of every #include "..." in src/ that goes up a floor or
// into a folder src/layers.txt does not declare; exits 1 when there is one.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Works in two passes: it first reads the floors and collects the files, then resolves each quoted
// include to a path and compares the floors of both ends. Exit code 2 marks a wrong call or an
// unreadable layers.txt, apart from the 1 for faults.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: check_layers <src folder>\n";
        return 2;
    }
    const fs::path src = fs::canonical(argv[1]);
    const fs::path root = src.parent_path();

    std::ifstream declared(src / "layers.txt");
    if (!declared) {
        std::cerr << (src / "layers.txt").string() << ": cannot be read\n";
        return 2;
    }
    std::map<std::string, int> floorOf; // top folder -> floor, 0 lowest
    int floor = 0;
    for (std::string line; std::getline(declared, line);) {
        // Without a '#', find() gives npos and substr() keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        bool named = false;
        for (std::string folder; words >> folder; named = true)
            floorOf[folder] = floor;
        // Blank and comment lines do not raise the floor. The lines "base", "" and "db nav" put
        // base on 0, and db and nav together on 1.
        floor += named ? 1 : 0;
    }

    std::vector<fs::path> files;
    std::map<std::string, fs::path> headerByName; // every folder is on the include path
    for (const auto &entry : fs::recursive_directory_iterator(src)) {
        const fs::path &p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp"))
            continue;
        files.push_back(p);
        if (p.extension() == ".h")
            headerByName[p.filename().string()] = p;
    }
    // Directory iteration has no fixed order, so sorting keeps the report the same from run to
    // run.
    std::sort(files.begin(), files.end());

    // Gives the first folder below src: src/nav/x/A.h yields "nav". A file directly in src has one
    // path part and yields "src/", which layers.txt must declare under that spelling.
    const auto folderOf = [&](const fs::path &p) {
        const fs::path rel = fs::weakly_canonical(p).lexically_relative(src);
        return std::distance(rel.begin(), rel.end()) > 1 ? rel.begin()->string() : std::string("src/");
    };
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    int faults = 0;
    const auto fault = [&](const fs::path &file, int line, const std::string &what) {
        std::cerr << file.lexically_relative(root).string() << ':' << line << ": " << what << '\n';
        ++faults;
    };
    for (const fs::path &file : files) {
        const std::string from = folderOf(file);
        // Without a floor of its own the file has nothing to compare, so it is reported once and
        // its includes are skipped.
        if (!floorOf.count(from)) {
            fault(file, 1, "lies in " + from + ", a folder src/layers.txt does not declare");
            continue;
        }
        std::ifstream in(file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string target = m[1];
            fs::path header;
            // Lookup order: beside the including file, then from src, then a bare name in any
            // folder.
            if (fs::exists(file.parent_path() / target))
                header = file.parent_path() / target;
            else if (fs::exists(src / target))
                header = src / target;
            else if (target.find('/') == std::string::npos && headerByName.count(target))
                header = headerByName[target];
            else
                continue; // not a file of src/ (a generated .moc)
            const std::string to = folderOf(header);
            // Testing count() first matters, since operator[] would add a missing folder on floor
            // 0. Includes within one floor pass.
            if (!floorOf.count(to))
                fault(file, number, "includes \"" + target + "\" from " + to + ", a folder src/layers.txt does not declare");
            else if (floorOf[to] > floorOf[from])
                fault(file, number, "includes \"" + target + "\" from " + to + ", a floor above " + from + " (src/layers.txt)");
        }
    }
    if (faults)
        std::cerr << faults << " include(s) against the floors of src/layers.txt\n";
    return faults ? 1 : 0;
}
