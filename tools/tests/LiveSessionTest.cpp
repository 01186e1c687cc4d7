// What the world's thread and the page's connections share: each connection
// gets every story line once (a new one the lines still kept), commands wait
// in order for their step, and a stopping session lets every waiter go.
#include <gtest/gtest.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "tools/LiveSession.h"

using nlohmann::json;

namespace {

// The zero wait makes this return at once, and a null json stands for "no message", which the
// tests check with is_null(). The cursor is passed by reference because NextMessage advances it.
json Next(LiveSession &s, LiveSession::Cursor &c) {
    std::string m;
    if (!s.NextMessage(c, std::chrono::milliseconds(0), m)) return json();
    return json::parse(m);
}

}  // namespace

// The constructor's 3 is the number of story lines kept. Lines are numbered from 0 as they are
// added, so after four of them "one" (number 0) is dropped and storyFrom is 1.
TEST(ToolsLiveSession, EachConnectionGetsTheStoryOnceAndANewOneWhatIsKept) {
    LiveSession s(3);
    LiveSession::Cursor a;
    EXPECT_TRUE(Next(s, a).is_null()) << "nothing published yet";
    for (const char *l : {"one", "two", "three", "four"}) s.AddStoryLine(l);
    s.Publish("{\"t\":1}");
    json m = Next(s, a);
    ASSERT_FALSE(m.is_null());
    EXPECT_EQ(m["world"]["t"], 1);
    // Three are kept: the first is gone.
    EXPECT_EQ(m["storyFrom"], 1);
    EXPECT_EQ(m["story"], json({"two", "three", "four"}));
    EXPECT_TRUE(Next(s, a).is_null()) << "nothing new";

    // Cursor a has already had numbers 1 to 3, so only number 4 is sent to it.
    s.AddStoryLine("five");
    s.Publish("{\"t\":2}");
    m = Next(s, a);
    EXPECT_EQ(m["storyFrom"], 4);
    EXPECT_EQ(m["story"], json({"five"}));

    // A fresh cursor has seen nothing, so it gets all that is kept: 5 lines added minus 3 kept
    // gives a first number of 2.
    LiveSession::Cursor b;  // a page that (re)connects now
    m = Next(s, b);
    EXPECT_EQ(m["storyFrom"], 2);
    EXPECT_EQ(m["story"], json({"three", "four", "five"}));
}

// The third constructor argument, 2, bounds the queue. Submit answers a refused command with 0 and
// an accepted one with the id that its result is later posted under.
TEST(ToolsLiveSession, CommandsQueueInOrderUpToTheLimitAndGetTheirResults) {
    LiveSession s(10, 10, 2);
    PageCommand c;
    long first = s.Submit(c), second = s.Submit(c);
    EXPECT_EQ(s.Submit(c), 0) << "the queue holds two";
    std::vector<LiveSession::Queued> q = s.TakeQueued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].id, first);
    EXPECT_EQ(q[1].id, second);
    EXPECT_FALSE(s.HasQueued());

    LiveSession::Result r;
    EXPECT_FALSE(s.WaitResult(first, std::chrono::milliseconds(0), r));
    // Only the second command gets a result, and the first still has none: results are matched by
    // id, not by the order of the queue.
    std::thread world([&] { s.PostResult({second, false, "page:2: no vessel named 'X' (at 1.00 s)", 1.0}); });
    ASSERT_TRUE(s.WaitResult(second, std::chrono::milliseconds(5000), r));
    world.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "page:2: no vessel named 'X' (at 1.00 s)");
}

TEST(ToolsLiveSession, ThePlotTakesOneSampleASecond) {
    LiveSession s;
    // 0.05 and 0.5 both fall into second 0, where the first sample stays; 1.0 opens second 1.
    s.AddSample({0.05, 100, 0, 0});
    s.AddSample({0.5, 100, 0, 0});  // the same second
    s.AddSample({1.0, 99.99, 1, 1});
    s.Publish("{}");
    LiveSession::Cursor c;
    json m = Next(s, c);
    EXPECT_EQ(m["plot"], json::parse("[[0.05,100.0,0,0],[1.0,99.99,1,1]]"));
    s.Publish("{}");
    EXPECT_FALSE(Next(s, c).contains("plot")) << "sent only when it changed";
}

TEST(ToolsLiveSession, StoppingLetsEveryWaiterGo) {
    LiveSession s;
    // The stop may come before the wait below or during it, and both must end in false.
    std::thread stopper([&] { s.Stop(); });
    LiveSession::Cursor c;
    std::string m;
    EXPECT_FALSE(s.NextMessage(c, std::chrono::milliseconds(10000), m));
    LiveSession::Result r;
    EXPECT_FALSE(s.WaitResult(1, std::chrono::milliseconds(10000), r));
    stopper.join();
    EXPECT_TRUE(s.Stopping());
    EXPECT_EQ(s.Submit(PageCommand()), 0) << "no command after the end";
    EXPECT_FALSE(s.Join(4));
}
