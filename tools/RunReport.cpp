/*
 * Collects a run's pictures, plot samples and transcript lines in memory and turns them into one
 * HTML string. Frames and samples pass through thinned series, while the story stops growing at
 * its limit and only counts what comes after. Html changes none of this, so it shows whatever has
 * been kept when it is called. Times go into the markup as simulated seconds with two decimals.
 */
#include "tools/RunReport.h"

#include <cstdio>

#include "tools/HudRender.h"
#include "tools/PageFiles.h"

void RunReport::AddFrame(double time, const std::string &svg) {
    if (svg.empty()) return;
    // The XML declaration has no place inside an HTML page.
    std::string body = svg;
    if (body.compare(0, 5, "<?xml") == 0) {
        size_t end = body.find("?>");
        // Line breaks after the declaration go with it: "<?xml ...?>\n<svg" is cut to start at
        // "<svg". A declaration that is never closed leaves the text as it came.
        if (end != std::string::npos) body.erase(0, body.find_first_not_of("\r\n", end + 2));
    }
    frames_.Offer(Frame{time, body});
}

void RunReport::AddSample(const PlotSample &s) { samples_.Offer(s); }

void RunReport::AddStoryLine(const std::string &line) {
    if (story_.size() >= maxStory_) {
        storyDropped_++;
        return;
    }
    story_.push_back(line);
}

namespace {

std::string Fixed(double v, int decimals) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

std::string RunReport::Html(const std::string &title) const {
    const std::string t = Utf8ToXmlText(title);
    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing may be fetched: the page opens offline as it is.
    h += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n";
    h += "<title>" + t + "</title>\n<style>\n" + PageFile("style.css") + "</style>\n</head>\n<body>\n";
    h += "<h1>" + t + "</h1>\n<div class=\"grid\">\n<div>\n<div class=\"panel\"><div id=\"hud\"></div>\n";
    h += "<div><input type=\"range\" id=\"slider\" min=\"0\" max=\"0\" value=\"0\" style=\"width:70%\"> "
         "<span id=\"when\"></span></div></div>\n";
    h += "<div class=\"panel\"><h2>Oxygen and people</h2><svg id=\"plot\" class=\"plot\" "
         "xmlns=\"http://www.w3.org/2000/svg\"></svg></div>\n</div>\n";
    h += "<div class=\"panel\"><h2>Story <span id=\"story-toggles\" class=\"toggles\"></span></h2>"
         "<pre id=\"story\" class=\"story\" style=\"height:640px\">";
    for (const std::string &line : story_) {
        double at = 0;
        // A line starting "[12.50]" gets data-t 12.50; one without a leading bracketed number
        // counts as second 0.
        if (sscanf(line.c_str(), "[%lf]", &at) != 1) at = 0;
        h += "<span data-t=\"" + Fixed(at, 2) + "\">" + Utf8ToXmlText(line) + "\n</span>";
    }
    if (storyDropped_ > 0)
        h += "<span data-t=\"0\">... and " + std::to_string(storyDropped_) + " more lines</span>";
    h += "</pre></div>\n</div>\n<div id=\"frames\" hidden>\n";
    // The SVG goes in as markup, not escaped; inside a template the browser parses it but does not
    // draw it.
    for (const Frame &f : frames_.Items()) h += "<template data-t=\"" + Fixed(f.time, 2) + "\">" + f.svg + "</template>\n";
    h += "</div>\n<script>\nconst kobaSamples = [";
    const std::vector<PlotSample> &samples = samples_.Items();
    for (size_t i = 0; i < samples.size(); i++) {
        const PlotSample &s = samples[i];
        h += (i ? ",[" : "[") + Fixed(s.time, 2) + "," + Fixed(s.oxygen, 2) + "," + std::to_string(s.aboard) + "," +
             std::to_string(s.alive) + "]";
    }
    h += "];\n";
    // The scripts share one script element with kobaSamples and come after it, so the array is set
    // before they run.
    h += PageFile("plot.js");
    h += PageFile("story.js");
    h += PageFile("report.js");
    h += "</script>\n</body>\n</html>\n";
    return h;
}
