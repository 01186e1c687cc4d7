#include "tools/HudRender.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "sim/Cp1252.h"
#include "sim/World.h"
#include "tools/Utf8Path.h"

namespace {
// How every SVG picture begins, up to the attributes that depend on its size.
const char kSvgStart[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
}  // namespace

const char *HudAlignName(unsigned align) {
    switch (align & 6u) {
    case 6: return "center";
    case 2: return "right";
    default: return "left";  // 0, and 4 (which GDI does not define horizontally)
    }
}

namespace {

// "#RRGGBB" of a GDI colour (0x00BBGGRR), upper-case hex, appended to out.
void AppendHudColor(std::string &out, uint32_t bgr) {
    static const char hex[] = "0123456789ABCDEF";
    char buf[7] = {'#'};
    for (int i = 0; i < 3; i++) {
        const unsigned byte = (bgr >> (8 * i)) & 0xFFu;
        buf[1 + 2 * i] = hex[byte >> 4];
        buf[2 + 2 * i] = hex[byte & 0xFu];
    }
    out.append(buf, sizeof buf);
}

}  // namespace

std::string HudColor(uint32_t bgr) {
    std::string s;
    AppendHudColor(s, bgr);
    return s;
}

std::string HudTranscriptText(const std::string &vessel, const sim::HudText &t) {
    std::string s = vessel + " " + std::to_string(t.x) + " " + std::to_string(t.y) + " " +
                    HudAlignName(t.align) + " " + HudColor(t.color);
    if (t.bkMode == 2) s += " opaque " + HudColor(t.bkColor);
    s += " \"" + sim::TranscriptName(t.text) + "\"";
    return s;
}

namespace {

std::string Num(double v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Appended without a text of its own. A frame's numbers (its texts' rows)
// come back frame after frame: each is formatted once and kept, by its bits,
// in a small table of the last ones seen.
void AppendNum(std::string &out, double v) {
    struct Kept {
        uint64_t bits = 0;
        int n = -1;  // -1: empty
        char text[32];
    };
    thread_local Kept kept[32];
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    Kept &k = kept[(bits ^ (bits >> 29) ^ (bits >> 47)) % 32];
    if (k.n < 0 || k.bits != bits) {
        const int n = snprintf(k.text, sizeof k.text, "%.1f", v);
        k.n = n < 0 ? 0 : (size_t)n < sizeof k.text ? n : (int)sizeof k.text - 1;
        k.bits = bits;
    }
    out.append(k.text, (size_t)k.n);
}

void AppendInt(std::string &out, int v) {
    char buf[16];
    const int n = snprintf(buf, sizeof buf, "%d", v);
    if (n > 0) out.append(buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

// Cp1252ToXmlText, appended to out.
void AppendXmlText(std::string &out, const std::string &text);

}  // namespace

namespace {

// The entity XML text writes for c; null for a character that stands as it is.
inline const char *XmlEntity(unsigned char c) {
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
    }
}

void AppendXmlText(std::string &out, const std::string &text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // A run of printable ASCII that XML leaves as it is goes in at once.
        size_t plain = i;
        while (plain < text.size()) {
            const unsigned char p = (unsigned char)text[plain];
            if (p < 0x20 || p >= 0x7F || XmlEntity(p)) break;
            ++plain;
        }
        if (plain > i) {
            out.append(text, i, plain - i);
            i = plain - 1;
            continue;
        }
        const unsigned char c = (unsigned char)text[i];
        if (const char *entity = XmlEntity(c)) {
            out += entity;
            continue;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += (char)c;  // the same letter in UTF-8
            continue;
        }
        unsigned cp = Cp1252CodePoint(c);
        if (c < 0x20 || c == 0x7F || cp == 0) cp = 0xFFFD;  // not allowed in XML text, or undefined
        AppendUtf8(out, cp);
    }
}

}  // namespace

std::string Cp1252ToXmlText(const std::string &text) {
    std::string out;
    out.reserve(text.size() + 16);
    AppendXmlText(out, text);
    return out;
}

std::string Utf8ToXmlText(const std::string &text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        unsigned cp = 0;
        const size_t n = Utf8SequenceAt(text, i, &cp);
        const unsigned char c = (unsigned char)text[i];
        if (n == 0 || c < 0x20 || c == 0x7F) {
            AppendUtf8(out, 0xFFFD);  // no UTF-8, or not allowed in XML text
            i += n ? n : 1;
            continue;
        }
        if (const char *entity = XmlEntity(c))
            out += entity;
        else
            out.append(text, i, n);
        i += n;
    }
    return out;
}

std::string HudFrameSvg(const std::vector<sim::HudText> &frame, int width, int height,
                        const std::string &caption) {
    // The simulator's HUD font is about one line height tall: the shelter
    // spaces its lines L = H / 60 apart, so a font of L never overlaps. A
    // small HUD's lines would be too small to read: the picture is then drawn
    // a whole number of times larger, until a line is 10 pixels or more.
    const int lineHeight = height / 60;
    const double fontSize = lineHeight > 0 ? lineHeight : 8;
    const int scale = lineHeight > 0 && lineHeight < 10 ? (10 + lineHeight - 1) / lineHeight : 1;
    const double ascent = fontSize * 0.8;    // top of the text to its baseline
    const double advance = fontSize * 0.6;   // width of a monospace character
    // What comes before and after the caption depends on the size alone:
    // made once for the size of the last picture.
    struct Head {
        int width = -1, height = -1;
        std::string before, after;
    };
    thread_local Head head;
    if (head.width != width || head.height != height) {
        head.width = width;
        head.height = height;
        head.before = kSvgStart;
        head.before += " width=\"" + std::to_string(width * scale) +
                       "\" height=\"" + std::to_string(height * scale) + "\" viewBox=\"0 0 " + std::to_string(width) +
                       " " + std::to_string(height) + "\" xml:space=\"preserve\">\n";
        head.before += "<title>";
        head.after = "</title>\n";
        // The camera view behind the HUD: a dark sky over a dark grey ground.
        head.after += "<defs><linearGradient id=\"view\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                      "<stop offset=\"0\" stop-color=\"#05070a\"/><stop offset=\"0.62\" stop-color=\"#0b0e13\"/>"
                      "<stop offset=\"0.63\" stop-color=\"#1b1c1e\"/><stop offset=\"1\" stop-color=\"#2a2a2c\"/>"
                      "</linearGradient></defs>\n";
        head.after += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" fill=\"url(#view)\"/>\n";
        head.after += "<g font-family=\"DejaVu Sans Mono, Liberation Mono, Courier New, monospace\" font-size=\"" +
                      Num(fontSize) + "\" style=\"white-space:pre\">\n";
    }
    std::string s;
    s.reserve(head.before.size() + caption.size() + head.after.size() + 160 * frame.size() + 16);
    s += head.before;
    AppendXmlText(s, caption);
    s += head.after;
    const double textHeight = fontSize * 1.15;
    for (const sim::HudText &t : frame) {
        const char *align = HudAlignName(t.align);
        const char *anchor = align[0] == 'c' ? "middle" : align[0] == 'r' ? "end" : "start";
        if (t.bkMode == 2) {
            double w = advance * (double)t.text.size();
            double left = align[0] == 'c' ? t.x - w / 2 : align[0] == 'r' ? t.x - w : t.x;
            s += "<rect x=\"";
            AppendNum(s, left);
            s += "\" y=\"";
            AppendInt(s, t.y);
            s += "\" width=\"";
            AppendNum(s, w);
            s += "\" height=\"";
            AppendNum(s, textHeight);
            s += "\" fill=\"";
            AppendHudColor(s, t.bkColor);
            s += "\"/>\n";
        }
        s += "<text x=\"";
        AppendInt(s, t.x);
        s += "\" y=\"";
        AppendNum(s, t.y + ascent);
        s += "\" text-anchor=\"";
        s += anchor;
        s += "\" fill=\"";
        AppendHudColor(s, t.color);
        s += "\">";
        AppendXmlText(s, t.text);
        s += "</text>\n";
    }
    s += "</g>\n</svg>\n";
    return s;
}

int HudFrameNameWidth(double until) {
    int digits = 1;
    for (double v = until; v >= 10 && digits < 30; v /= 10) digits++;
    return digits;
}

std::string HudFrameFileName(double time, int width, const char *extension) {
    char buf[80];
    if (width < 1) width = 1;
    if (width > 30) width = 30;
    // The whole seconds zero-padded to width, then the two decimals.
    snprintf(buf, sizeof buf, "hud-%0*.2f.%s", width + 3, time, extension);
    return buf;
}

bool IsHudFrameFileName(const std::string &name) {
    if (name.compare(0, 4, "hud-") != 0) return false;
    size_t i = 4, digits = 0;
    while (i < name.size() && isdigit((unsigned char)name[i])) i++, digits++;
    if (digits == 0) return false;
    // Two decimals, or none: the names of whole seconds earlier versions wrote.
    if (i + 3 < name.size() && name[i] == '.' && isdigit((unsigned char)name[i + 1]) &&
        isdigit((unsigned char)name[i + 2]) && name[i + 3] == '.')
        i += 3;
    if (i >= name.size() || name[i] != '.') return false;
    std::string ext = name.substr(i + 1);
    return ext == "svg" || ext == "png" || ext == "bmp";
}

bool IsHudFrameFile(const std::string &path) {
    const std::string name = TextOf(PathOf(path).filename());
    if (!IsHudFrameFileName(name)) return false;
    const std::string ext = name.substr(name.rfind('.') + 1);
    // The first bytes of each kind as written: the SVG head of HudFrameSvg,
    // the PNG signature, a bitmap's "BM".
    const std::string start = ext == "svg"   ? kSvgStart
                              : ext == "png" ? std::string("\x89PNG\r\n\x1a\n", 8)
                                             : std::string("BM");
    FILE *f = OpenUtf8(path, "rb");
    if (!f) return false;
    std::string got(start.size(), '\0');
    const size_t n = fread(&got[0], 1, got.size(), f);
    fclose(f);
    return n == start.size() && got == start;
}
