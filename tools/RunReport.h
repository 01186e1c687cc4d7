// The report of a finished run: one self-contained HTML page (no file or
// script fetched from anywhere) with the HUD frames under a time slider, the
// story (the transcript) and a plot of the oxygen and the people aboard.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/ThinnedSeries.h"

struct PlotSample {
    double time = 0;    // simulated s
    double oxygen = 0;  // percent
    int aboard = 0, alive = 0;
};

class RunReport {
public:
    // A long run keeps at most maxFrames frames and maxSamples samples,
    // evenly thinned; the story keeps its first maxStoryLines lines.
    explicit RunReport(size_t maxFrames = 1200, size_t maxSamples = 4000, size_t maxStoryLines = 20000)
        : frames_(maxFrames), samples_(maxSamples), maxStory_(maxStoryLines) {}

    // svg: a HUD frame as HudFrameSvg draws it; "" frames are skipped.
    void AddFrame(double time, const std::string &svg);
    void AddSample(const PlotSample &s);
    // A transcript line as printed (Windows-1252 bytes, without its newline).
    void AddStoryLine(const std::string &line);

    size_t Frames() const { return frames_.Items().size(); }
    size_t Samples() const { return samples_.Items().size(); }

    // The page; title is shown as its heading (Windows-1252 bytes).
    std::string Html(const std::string &title) const;

private:
    struct Frame {
        double time;
        std::string svg;
    };
    ThinnedSeries<Frame> frames_;
    ThinnedSeries<PlotSample> samples_;
    size_t maxStory_;
    std::vector<std::string> story_;
    size_t storyDropped_ = 0;
};
