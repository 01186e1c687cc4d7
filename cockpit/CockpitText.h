// Texts of the cockpit that depend on values alone, shared by the HUD, the
// keys and the add-crew dialog (and reachable from the tests without a HUD).
#pragma once

namespace cockpit {

// The HUD's remaining-oxygen line for the living crew, the reserve (percent),
// the last step's consumption (percent) and its length (s). Writes at most
// size bytes including the terminator; returns snprintf's result.
int FormatRemainingTime(char *buf, int size, int crewAlive, double o2Level, double o2StepUse,
                        double lastStepDt);

// The message for a result of the crew system's EVA: departedName is the
// member who just left. Returns false, writing nothing, for a result that
// leaves the message line as it was.
bool FormatEvaResult(char *buf, int size, int result, const char *departedName);

// The age typed into the add-crew dialog: leading blanks, an optional sign and
// digits (anything else gives 0), held within 5 to 100.
int ParseCrewAge(const char *text);

}  // namespace cockpit
