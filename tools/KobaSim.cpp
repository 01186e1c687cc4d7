// koba-sim: plays a scenario and a timeline in the stand-in simulator and
// prints the transcript. See tools/README.md for the user's side.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "crew/CrewLine.h"
#include "sim/World.h"
#include "tools/Options.h"
#include "tools/OutputPaths.h"
#include "tools/RootFiles.h"
#include "tools/HudRender.h"
#include "tools/ScenarioList.h"
#include "tools/SvgToPng.h"
#include "tools/Run.h"
#if defined(KOBA_HAVE_SERVE)
#include "tools/Serve.h"
#endif
#include "tools/StderrLine.h"
#include "tools/Timeline.h"
#include "tools/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

const char kVersion[] = "koba-sim 1.0 (stand-in simulator for the KOBA shelter)";

int BadInput(const std::string &what) {
    SayLine(what);
    return EXIT_BAD_INPUT;
}

std::string ExecutableDir(const char *argv0) {
#if defined(_WIN32)
    char buf[MAX_PATH] = {0};
    DWORD n = GetModuleFileNameA(nullptr, buf, (DWORD)sizeof buf);
    if (n > 0 && n < sizeof buf) return fs::path(buf).parent_path().string();
#else
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        return fs::path(buf).parent_path().string();
    }
#endif
    std::error_code ec;
    return fs::absolute(fs::path(argv0), ec).parent_path().string();
}

// A folder of koba-sim's own under the system's temporary folder, for the
// files that come from standard input or go to standard output (the
// simulator reads and saves scenarios as files); removed at the end.
class TempDir {
public:
    ~TempDir() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // A path in the folder, made on first use; "" when it cannot be made.
    std::string Path(const std::string &fileName) {
        std::error_code ec;
        if (dir_.empty()) {
#if defined(_WIN32)
            const unsigned long id = GetCurrentProcessId();
#else
            const unsigned long id = (unsigned long)getpid();
#endif
            dir_ = fs::temp_directory_path(ec) / ("koba-sim-" + std::to_string(id));
            fs::create_directories(dir_, ec);
            if (!fs::is_directory(dir_, ec)) return "";
        }
        return (dir_ / fileName).string();
    }

private:
    fs::path dir_;
};

// Standard input copied into path.
bool CopyStdinTo(const std::string &path) {
    if (path.empty()) return false;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = fread(buf, 1, sizeof buf, stdin)) > 0) ok = ok && fwrite(buf, 1, n, f) == n;
    return fclose(f) == 0 && ok;
}

std::string Joined(const std::vector<std::string> &places) {
    std::string s;
    for (size_t i = 0; i < places.size(); i++) s += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + places[i];
    return s;
}

bool CopyToStdout(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) ok = fwrite(buf, 1, n, stdout) == n && ok;
    ok = !ferror(f) && ok;
    fclose(f);
    // A full disk or a closed reader: the save did not arrive.
    return fflush(stdout) == 0 && !ferror(stdout) && ok;
}

}  // namespace

int main(int argc, char **argv) {
    // Paths are UTF-8 from here on, also where the system's code page cannot
    // spell them (a scenario named in any script, on Windows).
    const std::vector<std::string> args = Utf8Arguments(argc, argv);
    std::vector<const char *> argp;
    for (const std::string &a : args) argp.push_back(a.c_str());
#if !defined(_WIN32)
    // A reader that goes away (| head) is a failed write, said in one line
    // with status 1, not a death by signal.
    signal(SIGPIPE, SIG_IGN);
#endif
    KobaSimOptions opt;
    std::string err = ParseKobaSimOptions((int)argp.size(), argp.data(), opt);
    if (!err.empty()) return BadInput(err);
#if defined(KOBA_HAVE_SERVE)
    // Ctrl-C while the scenario is read still ends the session in order.
    if (opt.mode == KobaSimOptions::MODE_SERVE) CatchServeSignals();
#endif
    if (opt.mode == KobaSimOptions::MODE_HELP) {
        fputs(KobaSimUsage(), stdout);
        return EXIT_DONE;
    }
    if (opt.mode == KobaSimOptions::MODE_VERSION) {
        printf("%s\n", kVersion);
        return EXIT_DONE;
    }

    std::error_code ec;
    const std::string cwd = TextOf(fs::current_path(ec));
    std::string root = opt.root.empty() ? (fs::path(ExecutableDir(argv[0])) / ".." / "root").lexically_normal().string()
                                        : AbsoluteAgainst(cwd, opt.root);
    if (!fs::is_directory(PathOf(root), ec))
        return BadInput((opt.root.empty() ? root : opt.root) + ": expected a simulator root folder");
    if (!fs::is_directory(PathOf(root) / "Config", ec) && RootFileNoCase(root, "Config").empty())
        return BadInput((opt.root.empty() ? root : opt.root) + ": expected a simulator root folder with Config/");

    if (opt.mode == KobaSimOptions::MODE_LIST) {
        std::vector<std::string> unread;
        const std::vector<ScenarioEntry> found = ListScenarios(root, &unread);
        const std::string top = TextOf(PathOf(root) / "Scenarios");
        if (found.empty() && !unread.empty() && unread[0].compare(0, top.size() + 1, top + ":") == 0)
            return BadInput("list: expected a readable scenario folder, got " + unread[0]);
        fputs(ScenarioListText(found).c_str(), stdout);
        fflush(stdout);
        for (const std::string &u : unread) SayLine("warning: list: not listed, " + u);
        return EXIT_DONE;
    }

    TempDir temp;
    std::string scenario;
    bool byName = false;  // found by a lookup rather than given as the file itself
    if (opt.scenario == "-") {
        scenario = temp.Path("stdin.scn");
        if (!CopyStdinTo(scenario)) return BadInput("-: expected a scenario on standard input that can be kept in a file");
    } else {
        std::vector<std::string> looked;
        scenario = FindScenario(opt.scenario, root, cwd, &looked);
        if (scenario.empty())
            return BadInput(opt.scenario + ": expected a scenario file; looked in " + Joined(looked));
        byName = scenario != AbsoluteAgainst(cwd, opt.scenario);
    }

    std::vector<TimelineEvent> events;
    std::string timelineName = opt.timeline;  // in messages: as typed, or the file found
    std::string timelinePath;
    if (opt.timeline == "-") {
        if (!ParseTimeline("-", std::cin, events, err)) return BadInput(err);
    } else if (!opt.timeline.empty()) {
        std::vector<std::string> looked;
        timelinePath = FindRootFile(opt.timeline, ".tml", root, cwd, &looked);
        if (timelinePath.empty())
            return BadInput(opt.timeline + ": expected a readable timeline file; looked in " + Joined(looked));
        if (timelinePath != AbsoluteAgainst(cwd, opt.timeline)) byName = true;
    } else if (!opt.noTimeline && opt.scenario != "-") {
        // The scenario's own timeline, NAME.tml beside NAME.scn.
        fs::path sibling = PathOf(scenario).replace_extension(".tml");
        if (fs::is_regular_file(sibling, ec)) {
            timelinePath = TextOf(sibling);
            timelineName = timelinePath;
            byName = true;
        }
    }
    if (!timelinePath.empty()) {
        std::ifstream in(PathOf(timelinePath), std::ios::binary);
        if (!in) return BadInput(timelineName + ": expected a readable timeline file");
        if (!ParseTimeline(timelineName, in, events, err)) return BadInput(err);
    }
    KobaSimOptions runOpt = opt;
    if (!opt.untilGiven) runOpt.until = TimelineEndTime(events) >= 0 ? TimelineEndTime(events) : 60.0;
    // What a timeline needs of the root is known before the run: the classes
    // it creates and the crew add-on its walkers come from.
    for (const TimelineEvent &e : events) {
        std::string where = timelineName + ":" + std::to_string(e.line) + ": ";
        if (e.command == TimelineCommand::Create && RootFileNoCase(root, "Config/" + e.className + ".cfg").empty())
            return BadInput(where + "expected a vessel class of the root (Config/" + e.className +
                            ".cfg), got '" + e.className + "'");
        if (TimelineCommandNeedsCrewAddon(e.command) && RootFileNoCase(root, "Modules/Zemo.dll").empty())
            return BadInput(where + "expected the crew add-on (Modules/Zemo.dll) in " + root + " for '" +
                            TimelineCommandName(e.command) + "'");
    }

    sim::WorldOptions wo;
    wo.root = root;
    wo.dt = opt.dt;
    wo.seed = opt.seed;
    wo.hudWidth = opt.hudWidth;
    wo.hudHeight = opt.hudHeight;
    if (!sim::ResetWorld(wo)) return BadInput(root + ": " + sim::LastError());
    sim::LoadOptions load;
    load.unknownClassesAsPlain = opt.plainUnknown;
    load.noteKeys = {CREW_LINE_KEY};  // a crew line a shelter drops is said
    // The scenario is read and checked once, here, and loaded as checked.
    if (!sim::CheckScenario(scenario, load, true)) {
        std::string why = sim::LastError();
        if (why.find(": unknown vessel class") != std::string::npos)
            why += "; --plain-unknown plays ships of unknown classes as plain vessels";
        return BadInput(why);
    }
    // The simulator runs in the root: the user's relative output paths go
    // under the output folder, resolved before the run.
    for (TimelineEvent &e : events)
        if (e.command == TimelineCommand::Save) e.savePath = OutputPath(cwd, opt.outDir, e.text);
    // The timeline's saves are outputs too, kept inside the output folder
    // ("" when they are, else why not). The timeline may save to one file
    // again and again (an autosave): each save replaces the file whole, and
    // the last one stays. The file is one output of the run, checked once.
    const std::string outDir = AbsoluteAgainst(cwd, opt.outDir.empty() ? std::string(kDefaultOutDir) : opt.outDir);
    auto timelineSaves = [&](std::vector<RunPath> &outputs) {
        std::set<std::string> saved;
        for (const TimelineEvent &e : events)
            if (e.command == TimelineCommand::Save && saved.insert(e.savePath).second) {
                outputs.push_back({timelineName + ":" + std::to_string(e.line) + ": save", e.text, e.savePath, false});
                std::string inside = CheckInsideFolder(outputs.back(), outDir);
                if (!inside.empty()) return inside;
            }
        return std::string();
    };
    if (opt.mode == KobaSimOptions::MODE_SERVE) {
#if defined(KOBA_HAVE_SERVE)
        ServePaths paths;
        paths.scenario = scenario;
        paths.root = root;
        paths.out = outDir;
        paths.record = OutputPath(cwd, opt.outDir, opt.record);
        paths.timelineName = timelineName;
        paths.events = events;
        std::vector<RunPath> inputs = {{"the scenario played", opt.scenario, scenario, false}};
        if (!timelinePath.empty()) inputs.push_back({"the timeline played", timelineName, timelinePath, false});
        std::vector<RunPath> outputs = {{"--out", opt.outDir.empty() ? kDefaultOutDir : opt.outDir, paths.out, true}};
        if (!paths.record.empty()) outputs.push_back({"--record", opt.record, paths.record, false});
        err = timelineSaves(outputs);
        if (err.empty()) err = CheckRunPaths(inputs, outputs);
        if (!err.empty()) return BadInput(err);
        if (!paths.record.empty() && !opt.force && fs::exists(fs::symlink_status(PathOf(paths.record), ec)))
            return BadInput("--record: expected a new file, got '" + opt.record +
                            "', which is there already (--force replaces it)");
        return ServeScenario(opt, paths);
#else
        return BadInput("serve: this build of koba-sim has no live page (it is built on Linux with cpp-httplib)");
#endif
    }

    const std::string savePath = OutputPath(cwd, opt.outDir, opt.save);
    const std::string telemetryPath = OutputPath(cwd, opt.outDir, opt.telemetry);
    std::string hudDir = OutputPath(cwd, opt.outDir, opt.hudDir);
    const std::string reportPath = OutputPath(cwd, opt.outDir, opt.report);
    // What the run writes is checked before it starts: no output replaces an
    // input or another output, and each can be written. Folders of outputs
    // that do not exist yet are made.
    std::vector<RunPath> inputs;
    if (opt.scenario != "-") inputs.push_back({"the scenario played", opt.scenario, scenario, false});
    if (!timelinePath.empty()) inputs.push_back({"the timeline played", timelineName, timelinePath, false});
    std::vector<RunPath> outputs;
    if (!savePath.empty() && savePath != "-") outputs.push_back({"--save", opt.save, savePath, false});
    if (!telemetryPath.empty() && telemetryPath != "-")
        outputs.push_back({"--telemetry", opt.telemetry, telemetryPath, false});
    if (!hudDir.empty()) outputs.push_back({"--hud-dir", opt.hudDir, hudDir, true});
    if (!reportPath.empty()) outputs.push_back({"--report", opt.report, reportPath, false});
    err = timelineSaves(outputs);
    if (err.empty()) err = CheckRunPaths(inputs, outputs);
    if (!err.empty()) return BadInput(err);
    const std::string rsvg = opt.hudFormat == "svg" ? std::string() : FindRsvgConvert();
    if (opt.hudFormat != "svg" && rsvg.empty())
        return BadInput("--hud-format " + opt.hudFormat + ": expected rsvg-convert on the PATH (or --hud-format svg)");
    if (!hudDir.empty()) {
        // Pictures of an earlier run would mix with this run's.
        err = ClearHudFolder({"--hud-dir", opt.hudDir, hudDir, true});
        if (!err.empty()) return BadInput(err);
    }

    // "--save -": saved into a file of its own, then copied to standard output.
    const std::string saveTo = savePath == "-" ? temp.Path("saved.scn") : savePath;
    if (savePath == "-" && saveTo.empty()) return BadInput("--save -: expected a temporary folder to save into first");

    Run run(runOpt, timelineName, root);
    run.events = events;
    run.savePath = saveTo;
    run.saveLabel = opt.save;
    run.hudDir = hudDir;
    run.rsvgConvert = rsvg;
    if (!telemetryPath.empty() && !run.OpenTelemetry(telemetryPath))
        return BadInput(opt.telemetry + ": expected a file that can be written");

    run.TakeTranscript(opt.quiet);
    RunReport report;
    FILE *reportFile = nullptr;
    if (!reportPath.empty()) {
        reportFile = fopen(reportPath.c_str(), "wb");
        if (!reportFile) return BadInput(opt.report + ": expected a file that can be written");
        run.report = &report;
        run.transcriptListener = [&report](const std::string &line) { report.AddStoryLine(line); };
    }
    if (byName && !opt.quiet) {
        char until[48];
        snprintf(until, sizeof until, " until %.2f s", runOpt.until);
        SayLine("playing " + scenario + (timelinePath.empty() ? "" : " with " + timelinePath) + until);
    }
    int status = EXIT_EVENT_FAILED;
    if (!sim::LoadCheckedScenario()) {
        fflush(stdout);
        SayLine(sim::LastError());
    } else {
        fflush(stdout);
        for (const std::string &w : sim::LoadWarnings()) SayLine("warning: " + w);
        for (const std::string &w : run.DroppedCrewLines(scenario)) SayLine("warning: " + w);
        run.Begin();
        status = run.Play();
    }
    if (reportFile) {
        // The report shows what happened, also of a run that stopped early.
        std::string html = report.Html("koba-sim: " + opt.scenario);
        bool ok = fwrite(html.data(), 1, html.size(), reportFile) == html.size();
        if (fclose(reportFile) != 0 || !ok) {
            SayLine(opt.report + ": cannot write the report");
            if (status == EXIT_DONE) status = EXIT_EVENT_FAILED;
        }
    }
    if (status == EXIT_DONE && savePath == "-" && !CopyToStdout(saveTo)) {
        SayLine("-: cannot copy the saved scenario to standard output");
        status = EXIT_EVENT_FAILED;
    }
    return status;
}
