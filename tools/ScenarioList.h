// `koba-sim list`: the scenarios of a root with their descriptions.
#pragma once

#include <string>
#include <vector>

struct ScenarioEntry {
    std::string name;         // as run takes it: "KOBA/Burn-up" (relative to Scenarios/, no ".scn")
    std::string description;  // BEGIN_DESC .. END_DESC as one line, UTF-8; "" when there is none
};

// The text between BEGIN_DESC and END_DESC of a scenario file, its lines
// joined by single blanks and converted to UTF-8 ("" when the file has none).
// readable: set false when the file cannot be opened or read.
std::string ScenarioDescription(const std::string &path, bool *readable = nullptr);

// Every *.scn under ROOT/Scenarios (any depth), sorted by name. unread: the
// folders and files that could not be read, "PATH: why" each (the first is
// ROOT/Scenarios itself when nothing could be read).
std::vector<ScenarioEntry> ListScenarios(const std::string &root, std::vector<std::string> *unread = nullptr);

// The lines list prints: the name padded to the longest, two blanks, the
// description; each ending in "\n".
std::string ScenarioListText(const std::vector<ScenarioEntry> &entries);
