// What koba-sim makes of a HUD frame: the "hud" transcript lines and the SVG
// picture. A frame is the list of texts the vessel drew in one step, each with
// the device context's state at the time of drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/World.h"  // sim::HudText, one text of a frame

// "center", "left" or "right" from the horizontal part of an alignment.
const char *HudAlignName(unsigned align);

// 0x00BBGGRR -> "#RRGGBB".
std::string HudColor(uint32_t bgr);

// The part of a "hud" line after the word "hud", vessel as written in the
// line: VESSEL X Y ALIGN #RRGGBB [opaque #RRGGBB] "TEXT" (sim::TranscriptName).
std::string HudTranscriptText(const std::string &vessel, const sim::HudText &t);

// Windows-1252 bytes -> UTF-8, XML-escaped for a text node. Bytes the code page
// leaves undefined and control characters become U+FFFD.
std::string Cp1252ToXmlText(const std::string &text);
// UTF-8 text (a transcript line, a path), XML-escaped; bytes that are no
// UTF-8 and control characters become U+FFFD.
std::string Utf8ToXmlText(const std::string &text);

// The frame as an SVG picture of width x height pixels: a dark camera view
// with the texts in their colours, monospace, at their positions and
// alignments; an opaque text gets its background colour behind it. The
// font is one line height (H / 60); a HUD with lines under 10 pixels is
// drawn 2, 3, ... times larger so that its texts stay readable.
std::string HudFrameSvg(const std::vector<sim::HudText> &frame, int width, int height,
                        const std::string &caption);

// The width of the whole seconds in the frame names of a run that ends at
// until: its digits ("90" -> 2), so that every name of the run sorts by time.
int HudFrameNameWidth(double until);

// The name of the picture of the step at simulated time t: "hud-12.05.svg"
// (width 2), "hud-0010510000.05.png" (width 10).
std::string HudFrameFileName(double time, int width, const char *extension);

// Whether name is one HudFrameFileName makes (.svg, .png or .bmp), or an
// earlier version's "hud-000012.svg": the
// frames of an earlier run in a HUD folder, removed before a run writes its own.
bool IsHudFrameFileName(const std::string &name);
// Whether the file at path is a picture koba-sim wrote: a frame's name, and
// bytes that begin as its SVG pictures, PNG files or bitmaps do. Another
// file of such a name (a scenario called hud-02.00.svg) is not.
bool IsHudFrameFile(const std::string &path);
