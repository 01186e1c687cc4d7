// The live page's server as a client sees it: the stream of the world is
// well-formed Server-Sent Events also across an idle spell (a comment, then
// the next event), and a request for another host is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

#include "tools/LiveServer.h"
#include "tools/LiveSession.h"

TEST(ToolsLiveServer, TheStreamStaysWellFormedAcrossAnIdleSpell) {
    LiveSession session;
    LiveServer server(session, PageCommandRules());
    std::string err;
    ASSERT_TRUE(server.Bind("127.0.0.1", 0, err)) << err;
    server.Start();
    session.Publish("{\"t\":1}");
    // Nothing new for over a second (the stream's idle comment), then a step.
    std::thread world([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        session.Publish("{\"t\":2}");
    });
    std::string received;
    httplib::Client client("127.0.0.1", server.Port());
    client.set_read_timeout(10, 0);
    client.Get("/events", [&](const char *data, size_t n) {
        received.append(data, n);
        return received.find("{\"t\":2}") == std::string::npos;  // stop after the second event
    });
    world.join();
    server.Stop();

    EXPECT_NE(received.find(": idle\n\n"), std::string::npos) << "the idle comment came";
    EXPECT_EQ(received.find('\0'), std::string::npos) << "no NUL byte in the stream";
    // Every line is an event's data, a comment or the blank line that ends it.
    size_t start = 0, events = 0;
    while (start < received.size()) {
        size_t end = received.find('\n', start);
        if (end == std::string::npos) end = received.size();
        std::string line = received.substr(start, end - start);
        EXPECT_TRUE(line.empty() || line.compare(0, 6, "data: ") == 0 || line[0] == ':') << "line: " << line;
        if (line.compare(0, 6, "data: ") == 0) events++;
        start = end + 1;
    }
    EXPECT_EQ(events, 2u);
}

TEST(ToolsLiveServer, ARequestForAnotherHostIsRefused) {
    LiveSession session;
    LiveServer server(session, PageCommandRules());
    std::string err;
    ASSERT_TRUE(server.Bind("127.0.0.1", 0, err)) << err;
    server.Start();
    httplib::Client client("127.0.0.1", server.Port());
    httplib::Result own = client.Get("/");
    httplib::Result other = client.Get("/", {{"Host", "rebound.example:" + std::to_string(server.Port())}});
    server.Stop();
    ASSERT_TRUE(own && other);
    EXPECT_EQ(own->status, 200);
    EXPECT_EQ(other->status, 403);
    EXPECT_NE(other->body.find("not this machine's address"), std::string::npos);
}
