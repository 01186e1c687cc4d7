// Which member variables of a vessel go into its scenario block, and their
// lines: named doubles ("O2_TANK 100.00") and numbered variables packed into
// "SAVEVARnn" lines of "index<0xA7>value," items.
#pragma once

#include "host/Host.h"

const int SAVEVAR_COUNT = 1000;      // indexes 0 to 999; named variables
const int SAVEVAR_NAME_SIZE = 16;    // 15 characters and the terminator
const int SAVEVAR_TEXT_SIZE = 1024;  // the module-wide work buffer
const unsigned char SAVEVAR_NONE = 0;
const unsigned char SAVEVAR_INT = 1;
const unsigned char SAVEVAR_DOUBLE = 4;

class SaveVarRegistry {
public:
    // Every entry empty.
    SaveVarRegistry();
    // Empties the entries registered since the last clear; the others are
    // empty already.
    void Clear();
    // Refused when the table is full, the name or pointer is null, or the
    // name has fewer than 4 characters; only the first 15 are kept.
    void RegisterNamed(const char *name, double *var);
    // Refused outside 0..999 or with a null pointer; a second registration
    // at an index replaces the first.
    void RegisterInt(int index, int *var);
    void RegisterDouble(int index, double *var);

    // scn: the scenario handle of clbkSaveState.
    void SaveState(void *scn);
    // 1 when the line was the registry's and was consumed, else 0.
    int ParseScenarioLine(char *line);
    // Reads the value text of one SAVEVAR line into the numbered variables.
    void ParseSaveVarText(char *text);

    // Fields, in this order.
    void *indexedVar[SAVEVAR_COUNT];
    unsigned char indexedType[SAVEVAR_COUNT];
    int maxIndex;
    char namedName[SAVEVAR_COUNT][SAVEVAR_NAME_SIZE];
    double *namedVar[SAVEVAR_COUNT];
    unsigned char namedType[SAVEVAR_COUNT];
    int namedCount;
};
