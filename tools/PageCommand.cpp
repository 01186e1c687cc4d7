/*
 * Turns the JSON text of one page command into either a pause/resume kind or a single timeline
 * event. The text passes through ever narrower checks: it must be an object, its command must be
 * in the table of forms, its fields must fit that form, and then each command has rules of its
 * own. What passes is written out as a timeline line and handed to ParseTimeline, whose event
 * becomes the result. Apart from constant tables nothing is kept between calls, so the caller
 * supplies the root's classes, the save folder and the protected files each time.
 */
#include "tools/PageCommand.h"

#include <charconv>
#include <filesystem>
#include <climits>
#include <cmath>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/Cp1252.h"
#include "tools/Utf8Path.h"

using nlohmann::json;

// Without a precision, to_chars gives the shortest digits that read back exactly, and the fixed
// format keeps exponents out: 1e-7 becomes 0.0000001. The longest finite doubles need well over
// 300 characters that way, hence the large buffer.
std::string TimelineTimeText(double seconds) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

namespace {

// The fields each command takes, and what they hold.
enum FieldType { STR, NUM, INT, BOOL };
struct Field {
    const char *name;
    FieldType type;
    bool required;
};
struct CommandForm {
    const char *cmd;
    std::vector<Field> fields;
};

// One table drives the unknown-command message, the type check and the missing-field check. A new
// command needs a row here and a branch in ParsePageCommand that builds its line. Fields marked
// false may be absent, so the branch has to cope with that; for atmosphere it also decides which
// combinations make sense.
const CommandForm kForms[] = {
    {"key", {{"vessel", STR, true}, {"key", STR, true}, {"shift", BOOL, false}, {"ctrl", BOOL, false}}},
    {"type", {{"text", STR, true}}},
    {"escape", {}},
    {"walker",
     {{"name", STR, true}, {"age", INT, true}, {"pulse", INT, true}, {"weight", INT, true}, {"vessel", STR, true}}},
    {"enter", {{"walker", STR, true}, {"vessel", STR, true}}},
    {"dock", {{"vessel", STR, true}, {"to", STR, true}}},
    {"undock", {{"vessel", STR, true}}},
    {"create",
     {{"name", STR, true},
      {"class", STR, true},
      {"near", STR, true},
      {"x", NUM, true},
      {"y", NUM, true},
      {"z", NUM, true}}},
    {"trigger", {{"vessel", STR, true}, {"area", INT, true}}},
    {"atmosphere", {{"vessel", STR, true}, {"off", BOOL, false}, {"pressure", NUM, false}, {"airspeed", NUM, false}}},
    {"focus", {{"vessel", STR, true}}},
    {"save", {{"name", STR, true}}},
    {"timeaccel", {{"x", NUM, true}}},
    {"pause", {}},
    {"resume", {}},
};

// Both limits are compared with size(), so they count bytes: the ü of Müller takes two of the 64.
const size_t kMaxWord = 64;   // a vessel name, a class
const size_t kMaxText = 200;  // an answer to an input box

// A word of a timeline line: printable UTF-8 without blanks, not starting a
// comment, so that the line reads back as the same words (a vessel such as
// Müller is named as a timeline names it).
bool IsWord(const std::string &s) {
    if (s.empty() || s.size() > kMaxWord || s[0] == '#') return false;
    for (size_t i = 0; i < s.size();) {
        unsigned cp = 0;
        // Steps by whole UTF-8 sequences, so a byte inside a multi-byte letter is never judged
        // alone. A length of 0 ends the check with a refusal, which also keeps the loop from
        // standing still. The ranges refused are the blank, the control characters below it, and
        // 0x7F to 0x9F.
        const size_t n = Utf8SequenceAt(s, i, &cp);
        if (n == 0 || cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
        i += n;
    }
    return true;
}

// A name the page gives to something new (a vessel, a walker, a saved file).
bool IsNewName(const std::string &s, size_t max, bool dots) {
    if (s.empty() || s.size() > max) return false;
    for (char c : s)
        if (!isalnum((unsigned char)c) && c != '_' && c != '-' && !(dots && c == '.')) return false;
    // The first character is held to a tighter rule than the rest: '-' and '.' may appear later in
    // a name but not begin it.
    return isalnum((unsigned char)s[0]) || s[0] == '_';
}

std::string Number(double v) { return TimelineTimeText(v); }

}  // namespace

// Whether two paths name one entry of one folder (the folders' links
// followed): what a save's rename would replace.
static bool SameFolderEntry(const std::string &a, const std::string &b) {
    namespace fs = std::filesystem;
    // Only the parent folder is resolved; the last name is left as it stands. A rename replaces a
    // link itself and not the file it points to, so following the last name would compare the
    // wrong thing. If the folder can't be resolved, its plain spelling is used.
    auto entry = [](const std::string &text) {
        const fs::path p = PathOf(text);
        std::error_code ec;
        const fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
        return ((ec ? p.parent_path() : folder) / p.filename()).lexically_normal();
    };
    return entry(a) == entry(b);
}

bool ParsePageCommand(const std::string &text, const PageCommandRules &rules, PageCommand &out,
                      std::string &error) {
    out = PageCommand();
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches together with arrays, strings and numbers.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "a command is a JSON object such as {\"cmd\":\"key\",\"vessel\":\"KOBA1\",\"key\":\"5\"}";
        return false;
    }
    auto cmdIt = j.find("cmd");
    if (cmdIt == j.end() || !cmdIt->is_string()) {
        error = "the command has no \"cmd\" text";
        return false;
    }
    const std::string cmd = cmdIt->get<std::string>();
    const CommandForm *form = nullptr;
    for (const CommandForm &f : kForms)
        if (cmd == f.cmd) form = &f;
    if (!form) {
        std::string known;
        for (const CommandForm &f : kForms) known += std::string(known.empty() ? "" : ", ") + f.cmd;
        // The page's own text is echoed only when it is a plain word. Otherwise a '?' stands in,
        // so that a line break or control character can't get into the one-line reason.
        error = "unknown command '" + (IsWord(cmd) ? cmd : std::string("?")) + "' (known: " + known + ")";
        return false;
    }
    // Every field checked for its type; none beyond the form's.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "cmd") continue;
        const Field *field = nullptr;
        for (const Field &f : form->fields)
            if (it.key() == f.name) field = &f;
        if (!field) {
            error = cmd + ": unknown field '" + (IsWord(it.key()) ? it.key() : std::string("?")) + "'";
            return false;
        }
        const json &v = it.value();
        // The type test comes before each get, because get throws on a value of another type. NUM
        // takes 3 as well as 3.5, while INT refuses 3.0, which JSON reads as a floating-point
        // number.
        bool ok = field->type == STR    ? v.is_string()
                  : field->type == BOOL ? v.is_boolean()
                  : field->type == INT  ? v.is_number_integer() && v.get<long long>() >= INT_MIN &&
                                             v.get<long long>() <= INT_MAX
                                        : v.is_number() && std::isfinite(v.get<double>());
        if (!ok) {
            // Indexed by FieldType, so the texts must stay in the order STR, NUM, INT, BOOL.
            static const char *const what[] = {"a text", "a number", "a whole number", "true or false"};
            error = cmd + ": '" + field->name + "' must be " + what[field->type];
            return false;
        }
    }
    for (const Field &f : form->fields)
        if (f.required && j.find(f.name) == j.end()) {
            error = cmd + ": '" + f.name + "' is missing";
            return false;
        }
    // str and flag accept a missing field and give "" or false. num and integer don't look first:
    // on a missing key j[k] would insert a null and get would throw, so use them only for required
    // fields or after a find.
    auto str = [&](const char *k) { return j.find(k) != j.end() ? j[k].get<std::string>() : std::string(); };
    auto num = [&](const char *k) { return Number(j[k].get<double>()); };
    auto integer = [&](const char *k) { return std::to_string(j[k].get<long long>()); };
    auto flag = [&](const char *k) { return j.find(k) != j.end() && j[k].get<bool>(); };
    // Names of what exists are looked up in the world when the command is
    // applied; here they only have to be words.
    auto word = [&](const char *k) {
        // Sets the error itself, so callers just return false. In a chain such as enter's, ||
        // stops at the first bad name and the message is about that one.
        std::string w = str(k);
        if (IsWord(w)) return true;
        error = cmd + ": '" + k + "' must be a name without blanks (1 to 64 printable characters)";
        return false;
    };

    std::string line = cmd;
    // These two have no timeline line: only kind is set, and line and event stay empty.
    if (cmd == "pause" || cmd == "resume") {
        out.kind = cmd == "pause" ? PageCommand::PAUSE : PageCommand::RESUME;
        return true;
    } else if (cmd == "key") {
        if (!word("vessel")) return false;
        // Text beginning with 0x or 0X is refused whatever TimelineKeyCode makes of it, so the
        // page can use key names only.
        if (TimelineKeyCode(str("key")) < 0 || str("key").compare(0, 2, "0x") == 0 ||
            str("key").compare(0, 2, "0X") == 0) {
            error = "key: 'key' must be one of 1 2 5 E S M, KP0 to KP9, KPMINUS, KPPLUS";
            return false;
        }
        line += " " + str("vessel") + " " + str("key");
        if (flag("shift")) line += " shift";
        if (flag("ctrl")) line += " ctrl";
    } else if (cmd == "type") {
        std::string t = str("text");
        // Blanks are allowed inside because the text is the last thing on the line. A line break
        // has to be refused, since it would start a second timeline line.
        bool printable = !t.empty() && t.size() <= kMaxText;
        for (unsigned char c : t)
            if (c < 0x20 || c >= 0x7F) printable = false;
        size_t first = t.find_first_not_of(' ');
        if (!printable || first == std::string::npos) {
            error = "type: 'text' must be 1 to 200 letters, digits, blanks or signs (ASCII), not only blanks";
            return false;
        }
        line += " " + t;
    } else if (cmd == "walker") {
        if (!IsNewName(str("name"), 32, false)) {
            error = "walker: 'name' must be 1 to 32 letters, digits, '_' or '-' (such as Geo-Dan_Lee)";
            return false;
        }
        if (!word("vessel")) return false;
        // For example, name Geo-Dan_Lee, age 40, pulse 70, weight 80 and vessel KOBA1 give "walker
        // Geo-Dan_Lee 40 70 80 to KOBA1".
        line += " " + str("name") + " " + integer("age") + " " + integer("pulse") + " " + integer("weight") +
                " to " + str("vessel");
    } else if (cmd == "enter") {
        if (!word("walker") || !word("vessel")) return false;
        line += " " + str("walker") + " " + str("vessel");
    } else if (cmd == "dock") {
        if (!word("vessel") || !word("to")) return false;
        line += " " + str("vessel") + " " + str("to");
    } else if (cmd == "undock" || cmd == "focus") {
        if (!word("vessel")) return false;
        line += " " + str("vessel");
    } else if (cmd == "create") {
        if (!IsNewName(str("name"), 32, false)) {
            error = "create: 'name' must be 1 to 32 letters, digits, '_' or '-'";
            return false;
        }
        // The class must match a name in the set exactly, letter case included.
        if (!rules.classes.count(str("class"))) {
            error = "create: 'class' must be a vessel class of the root (";
            std::string sep;
            for (const std::string &c : rules.classes) {
                error += sep + c;
                sep = ", ";
            }
            error += ")";
            return false;
        }
        if (!word("near")) return false;
        line += " " + str("name") + " " + str("class") + " near " + str("near") + " " + num("x") + " " + num("y") +
                " " + num("z");
    } else if (cmd == "trigger") {
        if (!word("vessel")) return false;
        line += " " + str("vessel") + " " + integer("area");
    } else if (cmd == "atmosphere") {
        if (!word("vessel")) return false;
        // Equal flags mean neither form or both were given. With only pressure, hasValues is false
        // and off is false, so it is refused; the second half catches off together with just one
        // value. An explicit "off": false with both values passes.
        const bool hasValues = j.find("pressure") != j.end() && j.find("airspeed") != j.end();
        if (flag("off") == hasValues || (flag("off") && (j.find("pressure") != j.end() || j.find("airspeed") != j.end()))) {
            error = "atmosphere: give 'pressure' and 'airspeed', or 'off': true";
            return false;
        }
        line += " " + str("vessel") + (flag("off") ? std::string(" off") : " " + num("pressure") + " " + num("airspeed"));
    } else if (cmd == "save") {
        // With no slash possible in the name and ".." refused even in the middle, as in "a..b",
        // the name can't lead to another folder.
        const std::string n = str("name");
        if (!IsNewName(n, 64, true) || n.find("..") != std::string::npos) {
            error = "save: 'name' must be a file name of 1 to 64 letters, digits, '_', '-' or '.', saved in the "
                    "output folder (no folders, no '..')";
            return false;
        }
        line += " " + n;
    } else if (cmd == "timeaccel") {
        double x = j["x"].get<double>();
        if (!(x >= 1 && x <= rules.maxTimeAccel)) {
            error = "timeaccel: 'x' must be from 1 to " + Number(rules.maxTimeAccel);
            return false;
        }
        line += " " + num("x");
    }

    // The line read back as a timeline reads it: what is applied is what a
    // replay applies.
    std::istringstream in("0 " + line + "\n");
    // The reader expects a time first, so "key KOBA1 5" is read as "0 key KOBA1 5"; out.line keeps
    // the text without the 0. Exactly one event must come back.
    std::vector<TimelineEvent> events;
    std::string err;
    if (!ParseTimeline("page", in, events, err) || events.size() != 1) {
        // The reader puts source and line number before its message. They mean nothing to the
        // page, so they are replaced by the command's name.
        const std::string prefix = "page:1: ";
        error = cmd + ": " + (err.compare(0, prefix.size(), prefix) == 0 ? err.substr(prefix.size()) : err);
        return false;
    }
    // out is filled before the check on kept files, which can still fail, so only the return value
    // tells whether out may be used.
    out.kind = PageCommand::EVENT;
    out.line = line;
    out.event = events[0];
    if (out.event.command == TimelineCommand::Save) {
        // The event's path is set here from the caller's folder: "/runs/a" and "end.scn" give
        // "/runs/a/end.scn". That full path is what gets compared with the kept files.
        out.event.savePath = rules.saveFolder + "/" + out.event.text;
        for (const auto &k : rules.kept)
            if (SameFolderEntry(out.event.savePath, k.first)) {
                error = "save: '" + out.event.text + "' is " + k.second + "; choose another name";
                return false;
            }
    }
    return true;
}
