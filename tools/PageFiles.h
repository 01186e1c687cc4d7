// The files of the live page and of the report (tools/page/), built into
// koba-sim so that a page never needs a file from anywhere else.
#pragma once

// The text of the file of that name ("plot.js"), "" for an unknown name.
const char *PageFile(const char *name);
