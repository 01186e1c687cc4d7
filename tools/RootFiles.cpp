/*
 * Resolves a relative path below a root one part at a time against the folders on disk, and reads
 * single values from class files found that way. Nothing is cached: each lookup walks the folders
 * and scans the file again.
 */
#include "tools/RootFiles.h"

#include "tools/Utf8Path.h"

#include <filesystem>
#include <fstream>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

std::string RootFileNoCase(const std::string &root, const std::string &rel) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : rel) {
        if (c == '/' || c == '\\') {
            // Empty parts are dropped, so "/Config//A.cfg" gives Config and A.cfg.
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    fs::path cur = PathOf(root);
    std::error_code ec;
    if (!fs::is_directory(cur, ec)) return "";
    for (const std::string &p : parts) {
        if (p == ".." || p == ".") return "";
        // Where the file system itself ignores case, this matches too, and the result keeps the
        // spelling of rel.
        if (fs::exists(cur / PathOf(p), ec)) {
            cur /= PathOf(p);
            continue;
        }
        fs::directory_iterator it(cur, ec), end;
        if (ec) return "";
        std::string best;
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            std::string n = TextOf(it->path().filename());
            // Folder order is unspecified; keeping the smallest name makes the choice repeatable.
            if (strcasecmp(n.c_str(), p.c_str()) == 0 && (best.empty() || n < best)) best = n;
        }
        if (best.empty()) return "";
        cur /= PathOf(best);
    }
    return TextOf(cur);
}

std::string ClassModule(const std::string &root, const std::string &className) {
    return ClassValue(root, className, "Module");
}

std::string ClassValue(const std::string &root, const std::string &className, const char *wanted) {
    std::string path = RootFileNoCase(root, "Config/" + className + ".cfg");
    if (path.empty()) return "";
    std::ifstream in(PathOf(path));
    std::string line;
    auto trim = [](std::string s) {
        // Trimming "\r" lets files with Windows line ends read the same.
        size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(t.substr(0, eq)), value = t.substr(eq + 1);
        size_t comment = value.find(';');
        if (comment != std::string::npos) value = value.substr(0, comment);
        // The first matching line decides, even with an empty value: "module = Foo ; note" gives
        // "Foo" for "Module".
        if (strcasecmp(key.c_str(), wanted) == 0) return trim(value);
    }
    return "";
}
