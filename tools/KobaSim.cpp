// koba-sim: plays a scenario and a timeline in the stand-in simulator and
// prints the transcript. See tools/README.md for the user's side.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "sim/World.h"
#include "tools/Options.h"
#include "tools/RootFiles.h"
#include "tools/Run.h"
#include "tools/Timeline.h"

namespace fs = std::filesystem;

namespace {

const char kVersion[] = "koba-sim 1.0 (stand-in simulator for the KOBA shelter)";

int BadInput(const std::string &what) {
    fprintf(stderr, "koba-sim: %s\n", what.c_str());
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

}  // namespace

int main(int argc, char **argv) {
    KobaSimOptions opt;
    std::string err = ParseKobaSimOptions(argc, argv, opt);
    if (!err.empty()) return BadInput(err);
    if (opt.mode == KobaSimOptions::MODE_HELP) {
        fputs(KobaSimUsage(), stdout);
        return EXIT_DONE;
    }
    if (opt.mode == KobaSimOptions::MODE_VERSION) {
        printf("%s\n", kVersion);
        return EXIT_DONE;
    }

    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    std::string root = opt.root.empty() ? (fs::path(ExecutableDir(argv[0])) / ".." / "root").lexically_normal().string()
                                        : AbsoluteAgainst(cwd, opt.root);
    if (!fs::is_directory(root, ec))
        return BadInput((opt.root.empty() ? root : opt.root) + ": expected a simulator root folder");
    if (!fs::is_directory(fs::path(root) / "Config", ec) && RootFileNoCase(root, "Config").empty())
        return BadInput((opt.root.empty() ? root : opt.root) + ": expected a simulator root folder with Config/");

    std::string scenario = FindScenario(opt.scenario, root, cwd);
    if (scenario.empty())
        return BadInput(opt.scenario + ": expected a scenario file (looked in " + root + "/Scenarios, " + root +
                        "/Scenarios/KOBA and the working directory)");

    std::vector<TimelineEvent> events;
    if (!opt.timeline.empty()) {
        std::ifstream in(AbsoluteAgainst(cwd, opt.timeline), std::ios::binary);
        if (!in) return BadInput(opt.timeline + ": expected a readable timeline file");
        if (!ParseTimeline(opt.timeline, in, events, err)) return BadInput(err);
    }
    // What a timeline needs of the root is known before the run: the classes
    // it creates and the crew add-on its walkers come from.
    for (const TimelineEvent &e : events) {
        std::string where = opt.timeline + ":" + std::to_string(e.line) + ": ";
        if (e.command == TimelineCommand::Create && RootFileNoCase(root, "Config/" + e.className + ".cfg").empty())
            return BadInput(where + "expected a vessel class of the root (Config/" + e.className +
                            ".cfg), got '" + e.className + "'");
        if ((e.command == TimelineCommand::Walker || e.command == TimelineCommand::Enter ||
             e.command == TimelineCommand::Trigger) &&
            RootFileNoCase(root, "Modules/Zemo.dll").empty())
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
    if (opt.quiet) sim::SetTranscriptSink([](const std::string &) {});
    if (!sim::CheckScenario(scenario)) return BadInput(sim::LastError());

    // The simulator runs in the root: resolve the user's paths first.
    for (TimelineEvent &e : events)
        if (e.command == TimelineCommand::Save) e.savePath = AbsoluteAgainst(cwd, e.text);
    // Output files may name folders that do not exist yet: they are made, as
    // the HUD folder is. A folder that cannot be made stops the run before it starts.
    for (const std::string *p : {&opt.save, &opt.telemetry}) {
        if (p->empty()) continue;
        fs::path parent = fs::path(AbsoluteAgainst(cwd, *p)).parent_path();
        fs::create_directories(parent, ec);
        if (!fs::is_directory(parent, ec)) return BadInput(*p + ": expected a file in a folder that can be made");
    }
    for (TimelineEvent &e : events) {
        if (e.command != TimelineCommand::Save) continue;
        fs::path parent = fs::path(e.savePath).parent_path();
        fs::create_directories(parent, ec);
        if (!fs::is_directory(parent, ec))
            return BadInput(opt.timeline + ":" + std::to_string(e.line) + ": expected a file in a folder that can be made, got '" +
                            e.text + "'");
    }
    std::string hudDir = AbsoluteAgainst(cwd, opt.hudDir);
    if (!hudDir.empty()) {
        fs::create_directories(hudDir, ec);
        if (!fs::is_directory(hudDir, ec)) return BadInput(opt.hudDir + ": expected a folder that can be made");
    }

    Run run(opt, opt.timeline, root);
    run.events = events;
    run.savePath = AbsoluteAgainst(cwd, opt.save);
    run.saveLabel = opt.save;
    run.hudDir = hudDir;
    if (!opt.telemetry.empty() && !run.OpenTelemetry(AbsoluteAgainst(cwd, opt.telemetry)))
        return BadInput(opt.telemetry + ": expected a file that can be written");

    if (!sim::LoadScenario(scenario)) {
        fflush(stdout);
        fprintf(stderr, "koba-sim: %s\n", sim::LastError().c_str());
        return EXIT_EVENT_FAILED;
    }
    return run.Play();
}
