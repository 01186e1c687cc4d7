// The function table: row 0 for passengers, then one row per ID configuration
// file of the crew add-on, then the built-in rows while there is room.
#include "crew/FunctionTable.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "crew/CrewManager.h"
#include "crew/CrewText.h"

// One row index links the code, mesh and role arrays. A row with an empty mesh marks the end of
// the table.
char functionCodes[FUNCTION_ROWS][5];
char functionMeshes[FUNCTION_ROWS][25];
char functionRoles[FUNCTION_ROWS][25];
int functionCount = 0;
// 0 means not read yet.
float crewAddonVersion = 0.0f;
char evaMeshName[200];

namespace {

struct BuiltInRow {
    const char *code, *mesh, *role;
};

const BuiltInRow kBuiltIn[] = {
    {"Capt", "zemo/zemop", "pilot"},
    {"Ast", "zemo/zemo", "astronaut"},
    {"Sec", "zemo/zemoSEC", "security"},
    {"Vip", "zemo/zemoVIP", "vip"},
    {"Sci", "zemo/zemoSCI", "scientist"},
    {"Bio", "zemo/zemoSCI", "biologist"},
    {"Doc", "zemo/zemoMED", "doctor"},
    {"Geo", "zemo/zemoSCI", "geologist"},
    {"Exo", "zemo/zemoSCI", "exobiologist"},
    {"Clim", "zemo/zemoSCI", "climatologist"},
    {"APhy", "zemo/zemoSCI", "astrophysicist"},
    {"Chem", "zemo/zemoSCI", "chemist"},
    {"Eng", "zemo/zemoTECH", "engineer"},
    {"Min", "zemo/zemoTECH", "miner"},
    {"Tech", "zemo/zemoTECH", "technician"},
    {"Spe", "zemo/zemoTECH", "mission specialist"},
};

// Fills the row but leaves functionCount alone; the caller counts it. The limits 4, 24 and 24
// leave a byte for the terminator in each field.
void SetRow(int row, const char *code, const char *mesh, const char *role) {
    CopyText(functionCodes[row], sizeof(functionCodes[row]), code, 4);
    CopyText(functionMeshes[row], sizeof(functionMeshes[row]), mesh, 24);
    CopyText(functionRoles[row], sizeof(functionRoles[row]), role, 24);
}

}  // namespace

// "zemoSEC-security-Sec.cfg" gives mesh "zemo/zemoSEC", role "security" and code "Sec". The
// outputs are written only after every check has passed, so a refused name leaves them untouched.
int ParseFunctionFileName(const char *fileName, char code[5], char mesh[25], char role[25]) {
    int len = BoundedLength(fileName, MAX_PATH - 1);
    const char *end = fileName + len;
    const char *p1 = (const char *)memchr(fileName, '-', (size_t)len);
    if (!p1) return 0;
    int prefixLen = (int)(p1 - fileName);
    // "zemo/" adds 5 characters, so the longest prefix makes a mesh name of 23, which fits the 25
    // bytes with its terminator.
    if (prefixLen > 18) return 0;
    const char *p2 = (const char *)memchr(p1 + 1, '-', (size_t)(end - (p1 + 1)));
    if (!p2) return 0;
    const char *p3 = (const char *)memchr(p2 + 1, '.', (size_t)(end - (p2 + 1)));
    if (!p3) return 0;
    int codeLen = (int)(p3 - (p2 + 1));
    // The upper bound keeps the code and its terminator within code[5].
    if (codeLen < 2 || codeLen > 4) return 0;

    snprintf(mesh, 25, "zemo/%.*s", prefixLen, fileName);
    int roleLen = (int)(p2 - (p1 + 1));
    // An overlong role is shortened, while an overlong prefix or code refuses the whole name.
    if (roleLen > 24) roleLen = 24;
    memcpy(role, p1 + 1, (size_t)roleLen);
    role[roleLen] = '\0';
    memcpy(code, p2 + 1, (size_t)codeLen);
    code[codeLen] = '\0';
    return 1;
}

// Starts from cleared arrays, so the empty mesh after the last row can end a search. Init calls
// this while no manager has been counted yet.
void BuildFunctionTable() {
    memset(functionCodes, 0, sizeof(functionCodes));
    memset(functionMeshes, 0, sizeof(functionMeshes));
    memset(functionRoles, 0, sizeof(functionRoles));
    SetRow(0, "", "zemo/zemo", "passenger");
    functionCount = 1;

    WIN32_FIND_DATAA found;
    memset(&found, 0, sizeof(found));
    HANDLE find = FindFirstFileA(ZEMO_IDCONFIG_PATTERN, &found);
    if (find != INVALID_HANDLE_VALUE && find != 0) {
        BOOL more = TRUE;
        // The passenger row is part of the count, so at most 252 files get a row. Folders and
        // names that do not parse use none.
        while (more && functionCount < FUNCTION_FILE_ROW_LIMIT) {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                char name[MAX_PATH + 1];
                CopyText(name, sizeof(name), found.cFileName, MAX_PATH);
                char code[5], mesh[25], role[25];
                if (ParseFunctionFileName(name, code, mesh, role)) {
                    SetRow(functionCount, code, mesh, role);
                    functionCount++;
                }
            }
            more = FindNextFileA(find, &found);
        }
        FindClose(find);
        // With 14 or more file rows the add-on's own configuration is taken
        // as complete: the built-in rows would only repeat it.
        if (functionCount > FUNCTION_BUILTIN_CUTOFF) return;
    }
    // At most 14 rows exist here, so the 16 built-in ones bring the table to 30 at most; without
    // any file rows it ends at 17.
    for (const BuiltInRow &row : kBuiltIn) {
        SetRow(functionCount, row.code, row.mesh, row.role);
        functionCount++;
    }
}

void CrewManager::ChooseEvaMesh(const char *functionCode) {
    // Set first, so an empty or unknown code leaves the plain suit rather than the mesh of an
    // earlier choice.
    CopyText(evaMeshName, sizeof(evaMeshName), "zemo/zemo", 199);
    if (!functionCode || !functionCode[0]) return;
    for (int row = 0; row < FUNCTION_ROWS; row++) {
        if (!functionMeshes[row][0]) return;
        // The first match wins, so a row from a configuration file takes precedence over a
        // built-in row with the same code, which comes later.
        if (KOBA_STRICMP(functionCodes[row], functionCode) == 0) {
            CopyText(evaMeshName, sizeof(evaMeshName), functionMeshes[row], 24);
            return;
        }
    }
}

float ReadCrewAddonVersion() {
    // Only a non-zero version counts as cached. A failed open stores nothing, so the next call
    // tries the file again.
    if (crewAddonVersion != 0.0f) return crewAddonVersion;
    FILE *f = HostOpenFile(ZEMO_VERSION_FILE, "rt");
    if (!f) return -1.0f;
    char line[14];
    memset(line, 0, sizeof(line));
    // An empty or unreadable file becomes an empty line, which strtod turns into 0.
    if (!fgets(line, sizeof(line), f)) line[0] = '\0';
    fclose(f);
    crewAddonVersion = (float)strtod(line, 0);
    return crewAddonVersion;
}
