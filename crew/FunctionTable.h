// The module-wide function table (function code -> suit mesh and role), the
// cached add-on version and the suit mesh chosen for the next EVA.
#pragma once

const int FUNCTION_ROWS = 255;
// The scan of the ID configuration folder stops at this many rows.
const int FUNCTION_FILE_ROW_LIMIT = 253;
// Built-in rows are added only while the table holds at most this many rows.
const int FUNCTION_BUILTIN_CUTOFF = 14;

extern char functionCodes[FUNCTION_ROWS][5];
extern char functionMeshes[FUNCTION_ROWS][25];
extern char functionRoles[FUNCTION_ROWS][25];
extern int functionCount;
extern float crewAddonVersion;
extern char evaMeshName[200];

// Where the version notice sends users for a current crew add-on.
#define ZEMO_DOWNLOAD_ADDRESS "www.example.org/zemo"

// Reads a row from one ID configuration file name (prefix-role-code.ext);
// 1 and the row filled, or 0 when the name does not fit the pattern.
int ParseFunctionFileName(const char *fileName, char code[5], char mesh[25], char role[25]);

// The installed crew add-on's version, read once and cached; -1 when the
// version file cannot be opened.
float ReadCrewAddonVersion();

// Fills the module-wide function table (codes, suit meshes, roles).
void BuildFunctionTable();
