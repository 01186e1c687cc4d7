#include "tools/HudRender.h"

#include <cstdio>

const char *HudAlignName(unsigned align) {
    switch (align & 6u) {
    case 6: return "center";
    case 2: return "right";
    default: return "left";  // 0, and 4 (which GDI does not define horizontally)
    }
}

std::string HudColor(uint32_t bgr) {
    char buf[8];
    snprintf(buf, sizeof buf, "#%02X%02X%02X", (unsigned)(bgr & 0xFF), (unsigned)((bgr >> 8) & 0xFF),
             (unsigned)((bgr >> 16) & 0xFF));
    return buf;
}

std::string TranscriptQuote(const std::string &text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20 || c == 0x7F) {
            char buf[5];
            snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += (char)c;
        }
    }
    return out;
}

std::string HudTranscriptText(const std::string &vessel, const HudTextRecord &t) {
    std::string s = vessel + " " + std::to_string(t.x) + " " + std::to_string(t.y) + " " +
                    HudAlignName(t.align) + " " + HudColor(t.color);
    if (t.bkMode == 2) s += " opaque " + HudColor(t.bkColor);
    s += " \"" + TranscriptQuote(t.text) + "\"";
    return s;
}

namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 where the code page has none.
const unsigned kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string &out, unsigned cp) {
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

std::string Num(double v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

std::string Cp1252ToXmlText(const std::string &text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        default: break;
        }
        unsigned cp;
        if (c < 0x20 || c == 0x7F)
            cp = 0xFFFD;  // not allowed in XML text
        else if (c < 0x80)
            cp = c;
        else if (c < 0xA0)
            cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD;
        else
            cp = c;  // 0xA0..0xFF are Latin-1
        AppendUtf8(out, cp);
    }
    return out;
}

std::string HudFrameSvg(const std::vector<HudTextRecord> &frame, int width, int height,
                        const std::string &caption) {
    // The simulator's HUD font is about one line height tall: the shelter
    // spaces its lines H / 60 apart.
    double fontSize = height / 60;
    if (fontSize < 8) fontSize = 8;
    const double ascent = fontSize * 0.8;    // top of the text to its baseline
    const double advance = fontSize * 0.6;   // width of a monospace character
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" xml:space=\"preserve\">\n";
    s += "<title>" + Cp1252ToXmlText(caption) + "</title>\n";
    // The camera view behind the HUD: a dark sky over a dark grey ground.
    s += "<defs><linearGradient id=\"view\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
         "<stop offset=\"0\" stop-color=\"#05070a\"/><stop offset=\"0.62\" stop-color=\"#0b0e13\"/>"
         "<stop offset=\"0.63\" stop-color=\"#1b1c1e\"/><stop offset=\"1\" stop-color=\"#2a2a2c\"/>"
         "</linearGradient></defs>\n";
    s += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" fill=\"url(#view)\"/>\n";
    s += "<g font-family=\"DejaVu Sans Mono, Liberation Mono, Courier New, monospace\" font-size=\"" +
         Num(fontSize) + "\" style=\"white-space:pre\">\n";
    for (const HudTextRecord &t : frame) {
        const char *align = HudAlignName(t.align);
        const char *anchor = align[0] == 'c' ? "middle" : align[0] == 'r' ? "end" : "start";
        if (t.bkMode == 2) {
            double w = advance * (double)t.text.size();
            double left = align[0] == 'c' ? t.x - w / 2 : align[0] == 'r' ? t.x - w : t.x;
            s += "<rect x=\"" + Num(left) + "\" y=\"" + std::to_string(t.y) + "\" width=\"" + Num(w) +
                 "\" height=\"" + Num(fontSize * 1.15) + "\" fill=\"" + HudColor(t.bkColor) + "\"/>\n";
        }
        s += "<text x=\"" + std::to_string(t.x) + "\" y=\"" + Num(t.y + ascent) + "\" text-anchor=\"" +
             anchor + "\" fill=\"" + HudColor(t.color) + "\">" + Cp1252ToXmlText(t.text) + "</text>\n";
    }
    s += "</g>\n</svg>\n";
    return s;
}

std::string HudFrameFileName(long long second) {
    char buf[40];
    snprintf(buf, sizeof buf, "hud-%06lld.svg", second);
    return buf;
}
