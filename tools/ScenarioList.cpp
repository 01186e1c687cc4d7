#include "tools/ScenarioList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <strings.h>

#include "sim/Cp1252.h"

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

std::string ScenarioDescription(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (!inside) {
            if (strcasecmp(t.c_str(), "BEGIN_DESC") == 0) inside = true;
            // The description comes before the ships; a file without one has
            // nothing further to look at.
            if (strncasecmp(t.c_str(), "BEGIN_SHIPS", 11) == 0) break;
            continue;
        }
        if (strcasecmp(t.c_str(), "END_DESC") == 0) break;
        if (t.empty()) continue;
        if (!text.empty()) text += ' ';
        text += t;
    }
    return Cp1252ToUtf8(text);
}

std::vector<ScenarioEntry> ListScenarios(const std::string &root) {
    std::vector<ScenarioEntry> out;
    const fs::path dir = fs::path(root) / "Scenarios";
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path &p = it->path();
        if (strcasecmp(p.extension().string().c_str(), ".scn") != 0 || !fs::is_regular_file(p, ec)) continue;
        ScenarioEntry e;
        e.name = p.lexically_relative(dir).replace_extension().generic_string();
        e.description = ScenarioDescription(p.string());
        out.push_back(e);
    }
    std::sort(out.begin(), out.end(), [](const ScenarioEntry &a, const ScenarioEntry &b) { return a.name < b.name; });
    return out;
}

std::string ScenarioListText(const std::vector<ScenarioEntry> &entries) {
    size_t width = 0;
    for (const ScenarioEntry &e : entries) width = std::max(width, e.name.size());
    std::string s;
    for (const ScenarioEntry &e : entries) {
        s += e.name;
        if (!e.description.empty()) s += std::string(width - e.name.size() + 2, ' ') + e.description;
        s += '\n';
    }
    return s;
}
