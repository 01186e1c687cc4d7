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
std::string ScenarioDescription(const std::string &path);

// Every *.scn under ROOT/Scenarios (any depth), sorted by name.
std::vector<ScenarioEntry> ListScenarios(const std::string &root);

// The lines list prints: the name padded to the longest, two blanks, the
// description; each ending in "\n".
std::string ScenarioListText(const std::vector<ScenarioEntry> &entries);
