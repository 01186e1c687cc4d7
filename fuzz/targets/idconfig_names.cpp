// Names of files in the crew add-on's ID configuration folder. Each input
// line is one name: read directly (any bytes), and, where the file system
// can hold it, created as "<line>.cfg" in the folder that BuildFunctionTable
// lists. The rows must be what the naming rule gives, worked out here
// independently: prefix-role-code.ext, prefix at most 18 characters, code 2
// to 4, role cut to 24.
#include <algorithm>
#include <cstring>

#include "crew/FunctionTable.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Row {
    std::string code, mesh, role;
    bool operator<(const Row &o) const {
        return code != o.code ? code < o.code : mesh != o.mesh ? mesh < o.mesh : role < o.role;
    }
    bool operator==(const Row &o) const { return code == o.code && mesh == o.mesh && role == o.role; }
};

// The naming rule, over the name up to its first zero byte.
bool Expected(std::string name, Row *row) {
    name = name.substr(0, name.find('\0'));
    size_t p1 = name.find('-');
    if (p1 == std::string::npos || p1 > 18) return false;
    size_t p2 = name.find('-', p1 + 1);
    if (p2 == std::string::npos) return false;
    size_t p3 = name.find('.', p2 + 1);
    if (p3 == std::string::npos) return false;
    size_t codeLen = p3 - (p2 + 1);
    if (codeLen < 2 || codeLen > 4) return false;
    row->mesh = "zemo/" + name.substr(0, p1);
    row->role = name.substr(p1 + 1, std::min<size_t>(p2 - (p1 + 1), 24));
    row->code = name.substr(p2 + 1, codeLen);
    return true;
}

// A name the folder can hold as one file of its own.
bool Storable(const std::string &name) {
    if (name.empty() || name.size() > 200) return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
    return name != "." && name != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> names = fuzz::SplitLines(std::string((const char *)data, size), 40);

    // Every name read as it is, in a buffer of exactly its size.
    for (const std::string &n : names) {
        std::vector<char> buf(n.begin(), n.end());
        buf.push_back('\0');
        char code[5], mesh[25], role[25];
        memset(code, 'x', sizeof code);
        memset(mesh, 'x', sizeof mesh);
        memset(role, 'x', sizeof role);
        Row want;
        int got = ParseFunctionFileName(buf.data(), code, mesh, role);
        FUZZ_CHECK(got == (Expected(n, &want) ? 1 : 0));
        if (got) {
            FUZZ_CHECK(fuzz::TerminatedLength(code, sizeof code) >= 0);
            FUZZ_CHECK(fuzz::TerminatedLength(mesh, sizeof mesh) >= 0);
            FUZZ_CHECK(fuzz::TerminatedLength(role, sizeof role) >= 0);
            FUZZ_CHECK((Row{code, mesh, role} == want));
        }
    }

    // The folder: files whose names the file system takes.
    fuzz::StartWorld();
    std::vector<Row> fileRows;
    std::vector<std::string> made;
    for (const std::string &n : names) {
        std::string file = n + ".cfg";
        if (!Storable(file) || std::find(made.begin(), made.end(), file) != made.end()) continue;
        // Names that differ only in case are one file on Windows.
        bool clash = false;
        for (const std::string &m : made) clash = clash || KOBA_STRICMP(m.c_str(), file.c_str()) == 0;
        if (clash || !fuzz::WriteFile("Config/ZEMOIdConfig/" + file, "")) continue;
        made.push_back(file);
        Row r;
        if (Expected(file, &r)) fileRows.push_back(r);
    }
    BuildFunctionTable();

    int builtIn = fileRows.size() <= 13 ? 16 : 0;
    FUZZ_CHECK(functionCount == 1 + (int)fileRows.size() + builtIn);
    FUZZ_CHECK(functionCount <= FUNCTION_ROWS);
    std::vector<Row> tableRows;
    for (int i = 0; i < functionCount; i++) {
        FUZZ_CHECK(fuzz::TerminatedLength(functionCodes[i], sizeof functionCodes[i]) >= 0);
        FUZZ_CHECK(fuzz::TerminatedLength(functionMeshes[i], sizeof functionMeshes[i]) >= 0);
        FUZZ_CHECK(fuzz::TerminatedLength(functionRoles[i], sizeof functionRoles[i]) >= 0);
        if (i >= 1 && i <= (int)fileRows.size())
            tableRows.push_back(Row{functionCodes[i], functionMeshes[i], functionRoles[i]});
    }
    FUZZ_CHECK(std::string(functionMeshes[0]) == "zemo/zemo" && functionCodes[0][0] == 0);
    std::sort(fileRows.begin(), fileRows.end());
    std::sort(tableRows.begin(), tableRows.end());
    FUZZ_CHECK(fileRows == tableRows);

    // Every code chooses the mesh of the first row that holds it.
    CrewManager chooser;
    for (int i = 0; i < functionCount; i++) {
        chooser.ChooseEvaMesh(functionCodes[i]);
        FUZZ_CHECK(fuzz::TerminatedLength(evaMeshName, sizeof evaMeshName) >= 0);
        int first = 0;
        while (KOBA_STRICMP(functionCodes[first], functionCodes[i]) != 0) first++;
        std::string want = functionCodes[i][0] ? functionMeshes[first] : "zemo/zemo";
        FUZZ_CHECK(want == evaMeshName);
    }
    return 0;
}
