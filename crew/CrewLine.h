// The crew line of a scenario block, one a person aboard:
// "ZEMOCREW code-name-age-pulse-weight", every blank of the value written as
// '_'. The roster writes and reads it (CrewManager::SaveCrew, LoadCrewLine),
// a shelter without crew system keeps it (KeptCrewLines) and koba-sim's
// telemetry reads it, all through the functions here.
#pragma once

const char CREW_LINE_KEY[] = "ZEMOCREW";
const int CREW_LINE_KEY_CHARS = 8;
// The longest value word read back. A longer one was not written by SaveCrew
// (its lines stay far below this) and is refused whole: cutting it could cut
// a number in the middle and take a wrong value.
const int CREW_LINE_WORD_CHARS = 399;

// The fields of a value word as the reader takes them.
struct CrewLineFields {
    char code[5];   // up to 4 characters before the first '-'; empty when the word starts with '-'
    char name[26];  // up to 25 characters after it, as written ('_' for blanks)
    int age;        // years
    int pulse;      // beats per minute; 0 for a dead person
    int weight;     // kg
    int dashes;     // '-' separators found, at most 4; all fields are there with 4
};

// True when the line starts with the key, letters matched without regard to
// case (nothing is required after it: the roster's reader).
bool IsCrewLine(const char *line);
// True when the key is followed by a blank (space, tab, CR, LF) or the end: no
// other key that starts with it (what is kept or counted beside the roster).
bool IsExactCrewLine(const char *line);

// The value word after the key and its blanks into word (CREW_LINE_WORD_CHARS
// + 1 bytes); false when the line is no crew line or the word is too long.
bool CrewLineWord(const char *line, char *word);

// The fields of a value word. Numbers are read from at most 5 characters up to
// the next '-': blanks, a sign, digits; none gives 0.
void ReadCrewFields(const char *word, CrewLineFields *out);

// The value of one person's line into out (size bytes): code and name as
// given (the name at most 39 characters), every blank and, in the code, every
// '-' and control character written as '_', so that the reader takes the same
// fields back.
void FormatCrewValue(const char *code, const char *name, int age, int pulse, int weight, char *out, int size);
