/*
 * Finds the scenario files below a root's Scenarios folder and formats them as aligned text.
 * ListScenarios starts a recursive walk that reads the description out of each scenario file, then
 * sorts the result. A folder or file that fails is noted beside the list instead of ending the
 * walk, so callers get both what was found and what was missed.
 */
#include "tools/ScenarioList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <strings.h>

#include "sim/Cp1252.h"
#include "tools/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

std::string ScenarioDescription(const std::string &path, bool *readable) {
    std::ifstream in(PathOf(path), std::ios::binary);
    if (readable) *readable = bool(in);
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
    // End of file leaves bad() false; only a read that broke off sets it. The text gathered so far
    // is still returned.
    if (readable && in.bad()) *readable = false;
    return Cp1252ToUtf8(text);
}

namespace {

// One folder's scenarios and those of its folders; what cannot be read is
// named in unread, and the rest is listed all the same.
void ListFolder(const fs::path &dir, const fs::path &top, std::vector<ScenarioEntry> &out,
                std::vector<std::string> &unread) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) {
        unread.push_back(TextOf(dir) + ": " + ec.message());
        return;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            unread.push_back(TextOf(dir) + ": " + ec.message());
            return;
        }
        const fs::path &p = it->path();
        std::error_code kind;
        // Linked folders are not entered, since a link back to a parent would make the recursion
        // endless.
        if (it->is_directory(kind) && !it->is_symlink(kind)) {
            ListFolder(p, top, out, unread);
            continue;
        }
        if (strcasecmp(TextOf(p.extension()).c_str(), ".scn") != 0 || !it->is_regular_file(kind)) continue;
        ScenarioEntry e;
        // Scenarios/KOBA/Burn-up.scn becomes "KOBA/Burn-up"; only the last extension goes, so
        // "a.b.scn" keeps "a.b".
        e.name = p.lexically_relative(top).replace_extension().generic_u8string();
        bool readable = true;
        e.description = ScenarioDescription(TextOf(p), &readable);
        if (!readable) {
            unread.push_back(TextOf(p) + ": cannot be read");
            continue;
        }
        out.push_back(e);
    }
}

}  // namespace

std::vector<ScenarioEntry> ListScenarios(const std::string &root, std::vector<std::string> *unread) {
    std::vector<ScenarioEntry> out;
    std::vector<std::string> missed;
    const fs::path dir = PathOf(root) / "Scenarios";
    std::error_code ec;
    // A root without scenarios has none to list.
    if (fs::exists(fs::symlink_status(dir, ec))) ListFolder(dir, dir, out, missed);
    if (unread) *unread = missed;
    std::sort(out.begin(), out.end(), [](const ScenarioEntry &a, const ScenarioEntry &b) { return a.name < b.name; });
    return out;
}

std::string ScenarioListText(const std::vector<ScenarioEntry> &entries) {
    size_t width = 0;
    for (const ScenarioEntry &e : entries) width = std::max(width, e.name.size());
    std::string s;
    for (const ScenarioEntry &e : entries) {
        s += e.name;
        // With a longest name of 12, a name of 8 gets 12 - 8 + 2 = 6 blanks. Width is the maximum,
        // so the subtraction cannot wrap below zero.
        if (!e.description.empty()) s += std::string(width - e.name.size() + 2, ' ') + e.description;
        s += '\n';
    }
    return s;
}
