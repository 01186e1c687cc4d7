// The files a run reads and writes, checked before the run starts: no output
// may replace an input or another output of the same run, a file output must
// not name a folder, a folder output not a file, and every output's folder
// must take a new file.
#pragma once

#include <string>
#include <vector>

struct RunPath {
    std::string what;  // how the user named it: "--save", "the timeline's line 4", ...
    std::string shown; // the path as the user typed it
    std::string path;  // absolute
    bool folder = false;
};

// "" when the output stays inside folder (absolute), links followed as far as
// they exist; else the one line that says why not.
std::string CheckInsideFolder(const RunPath &output, const std::string &folder);

// "" when the outputs are fine, else the one line that says why not. Folders
// of outputs are made (as the run would make them).
std::string CheckRunPaths(const std::vector<RunPath> &inputs, const std::vector<RunPath> &outputs);

// Removes the pictures of an earlier run from the HUD folder (made by
// CheckRunPaths). "" when done, else the one line that says why not: a file
// of a picture's name that koba-sim did not write is never removed.
std::string ClearHudFolder(const RunPath &hudDir);
