// The cockpit as a user meets it: koba-sim runs the Moon scenario while the
// user adds a crew member through the three boxes, selects, asks for the seat
// summary and starts the cryogenic program; the HUD frames and the input-box
// lines of the transcript are checked.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "sim/SimTestSupport.h"

namespace {

// The build's folders: from the environment when it has them, else as built.
std::string Env(const char *name) {
    const char *v = getenv(name);
    if (v && *v) return v;
    return strcmp(name, "KOBA_BIN") == 0 ? KOBA_BIN_PATH : KOBA_ROOT_PATH;
}

// Runs koba-sim with a timeline; returns its exit status and the transcript.
int RunKobaSim(const std::string &timeline, const std::string &args, std::vector<std::string> *out) {
    const std::string tl = sim::MakeTempRoot("cockpit-run") + "/timeline.txt";
    FILE *f = fopen(tl.c_str(), "w");
    if (!f) return -1;
    fputs(timeline.c_str(), f);
    fclose(f);
    const std::string cmd = "'" + Env("KOBA_BIN") + "/koba-sim' run 'Shelter on the Moon.scn' --root '" +
                            Env("KOBA_ROOT") + "' --timeline '" + tl + "' " + args;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        out->push_back(s);
    }
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Kind(const std::string &line, const char *kind) {
    // "[%10.2f] kind ..."
    return line.size() > 13 && line.compare(13, strlen(kind) + 1, std::string(kind) + " ") == 0;
}

TEST(CockpitRun, AddCrewSelectSummaryAndSleep) {
    ASSERT_FALSE(Env("KOBA_BIN").empty());
    const std::string timeline =
        "10 hud\n"            // still inflating: -0.2 + 200 steps x 0.05 s x 0.06 = 0.4
        "22 hud\n"            // inflated (1.12), nobody aboard
        "25 key KOBA1 M\n"
        "25.5 type Ann Lee\n"
        "26 type 37\n"
        "26.5 type Capt\n"
        "26.5 hud\n"          // added in this step, after its oxygen bookkeeping
        "27 key KOBA1 1\n"
        "27.2 hud\n"
        "27.5 key KOBA1 S\n"
        "28 hud\n"
        "28.5 key KOBA1 5\n"
        "29 hud\n";
    std::vector<std::string> lines;
    ASSERT_EQ(RunKobaSim(timeline, "--until 30 --hud-size 1024x768", &lines), 0);
    std::vector<std::string> got;
    for (const std::string &l : lines)
        if (Kind(l, "hud") || Kind(l, "inputbox") || Kind(l, "input")) got.push_back(l);

    // HUD 1024 x 768: centre 512, L = 12. Status page: oxygen at 10 + 2L + 10L
    // = 154, time 166, instructions from 202, press 274, help 298, message 322;
    // sleeping: cryogenic line 202, message 226. One person at 0.0004 / 6
    // percent per second: 100 / 6.667e-5 = 1500000 s = 17.4 days; asleep at
    // 0.00001285 / 6: 46692607 s = 18 months = 1 year 6 months.
    const char *instr =
        "[%s] hud KOBA1 5 202 left #008000 \"Attention crew:,\"\n"
        "[%s] hud KOBA1 5 214 left #008000 \"The transponder has been activated and rescue ships are on the way.\"\n"
        "[%s] hud KOBA1 5 226 left #008000 \"Everything looks good, so stay calm.\"\n"
        "[%s] hud KOBA1 5 238 left #008000 \"If all members to be rescued are aboard consider launching the cryogenic program\"\n"
        "[%s] hud KOBA1 5 250 left #008000 \"the sooner as possible. The more you wait the less reserve you'll have.\"\n"
        "[%s] hud KOBA1 5 274 left #E4C800 \"PRESS KEY '5' TO LAUNCH CRYOGENIC PROGRAM!\"\n"
        "[%s] hud KOBA1 5 298 left #008000 \"(help: E=EVA, 1/2=select S=info M=Add crew)\"\n";
    std::vector<std::string> want;
    auto add = [&want](const std::string &block) {
        size_t start = 0;
        while (start < block.size()) {
            size_t end = block.find('\n', start);
            want.push_back(block.substr(start, end - start));
            start = end + 1;
        }
    };
    auto frame = [&](const char *t, const char *count, const std::string &rest) {
        std::string b = std::string("[") + t + "] hud KOBA1 512 10 center #008000 \"AIRLOCK CAMERA\"\n[" + t +
                        "] hud KOBA1 512 22 center #008000 \"" + count + "\"\n" + rest;
        add(b);
    };
    auto status = [&](const char *t, const std::string &time, const std::string &message) {
        std::string b = std::string("[") + t + "] hud KOBA1 5 154 left #008000 \"Oxygen tank level: 100.00%\"\n[" +
                        t + "] hud KOBA1 5 166 left #008000 \"" + time + "\"\n";
        char buf[2048];
        snprintf(buf, sizeof buf, instr, t, t, t, t, t, t, t);
        b += buf;
        b += std::string("[") + t + "] hud KOBA1 5 322 left #008000 \"" + message + "\"\n";
        frame(t, "1 crews aboard", b);
    };
    const char *T10 = "     10.00", *T22 = "     22.00", *T25 = "     25.00", *T255 = "     25.50";
    const char *T26 = "     26.00", *T265 = "     26.50", *T272 = "     27.20", *T28 = "     28.00";
    const char *T29 = "     29.00";

    frame(T10, "0 crews aboard",
          std::string("[") + T10 + "] hud KOBA1 5 168 left #008000 \"KOBA INFLATING PLEASE WAIT 40%\"\n");
    frame(T22, "0 crews aboard",
          std::string("[") + T22 +
              "] hud KOBA1 5 156 left #008000 \"INGRESS CREW TO RESCUE (up to 3, max 4 not recommended)\"\n");
    add(std::string("[") + T25 + "] inputbox KOBA1 \"Enter new crew's name (or escape)\"\n[" + T255 +
        "] input KOBA1 \"Ann Lee\" accepted\n[" + T255 + "] inputbox KOBA1 \"Enter crew's age\"\n[" + T26 +
        "] input KOBA1 \"37\" accepted\n[" + T26 +
        "] inputbox KOBA1 \"Enter function (Capt,Sec,Vip,Sci,Doc,Tech,Crew,Pax)\"\n[" + T265 +
        "] input KOBA1 \"Capt\" accepted\n");
    status(T265, "O2 remaining not yet known (1 crews aboard)", "Crew \\\"Ann Lee\\\" aged 37 added to KOBA");
    status(T272, "17 days O2 remaining (1 crews aboard)",
           "Slot 0  Capt \\\"Ann Lee\\\" aged 37 Selected for EVA or Transfer, please press \\\"E\\\" to EVA");
    status(T28, "17 days O2 remaining (1 crews aboard)", "1 souls aboard ship KOBA1, 3 seats available");
    frame(T29, "1 crews aboard",
          std::string("[") + T29 + "] hud KOBA1 5 154 left #008000 \"Oxygen tank level: 100.00%\"\n[" + T29 +
              "] hud KOBA1 5 166 left #008000 \"1 years 6 month O2 remaining (1 crews aboard)\"\n[" + T29 +
              "] hud KOBA1 5 202 left #E4C800 \"CRYOGENIC IN FUNCTION!\"\n[" + T29 +
              "] hud KOBA1 5 226 left #008000 \"Cryogenic in function,Have a nice sleep\"\n");

    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
}

}  // namespace
