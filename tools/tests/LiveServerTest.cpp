// The live page's server as a client sees it: the stream of the world is
// well-formed Server-Sent Events also across an idle spell (a comment, then
// the next event), a request for another host is refused, and hostile
// clients on this machine can neither exhaust it nor keep the page out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

namespace {

using Clock = std::chrono::steady_clock;

// A plain TCP connection to the server, for what no well-behaved client sends.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Sends until all is sent, the peer is gone, or the time is up; the bytes sent.
size_t SendFor(int fd, const std::string &data, Clock::time_point until) {
    size_t done = 0;
    while (done < data.size() && Clock::now() < until) {
        pollfd p = {fd, POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += (size_t)n;
    }
    return done;
}

// What the server answers until it closes, or the time is up.
std::string ReadFor(int fd, Clock::time_point until) {
    std::string got;
    char buf[4096];
    while (Clock::now() < until) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, (size_t)n);
    }
    return got;
}

struct Served {
    LiveSession session;
    LiveServer server{session, PageCommandRules()};
    std::string host;
    std::atomic<bool> stop{false};
    std::thread world;  // answers the commands as the world's thread does
    Served() {
        std::string err;
        EXPECT_TRUE(server.Bind("127.0.0.1", 0, err)) << err;
        host = "127.0.0.1:" + std::to_string(server.Port());
        server.Start();
        world = std::thread([this] {
            while (!stop) {
                for (LiveSession::Queued &q : session.TakeQueued()) {
                    LiveSession::Result r;
                    r.id = q.id;
                    r.ok = true;
                    session.PostResult(r);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~Served() {
        stop = true;
        world.join();
        server.Stop();
    }
    std::string Head(const std::string &requestLine, const std::string &more = "") const {
        return requestLine + "\r\nHost: " + host + "\r\nOrigin: http://" + host + "\r\n" + more;
    }
};

const char kKey[] = R"({"cmd":"key","vessel":"KOBA1","key":"5"})";

}  // namespace

TEST(ToolsLiveServer, ASecondSessionCannotListenOnTheSamePort) {
    Served first;
    LiveSession session;
    LiveServer second(session, PageCommandRules());
    std::string err;
    EXPECT_FALSE(second.Bind("127.0.0.1", first.server.Port(), err));
    EXPECT_NE(err.find("the port is taken"), std::string::npos) << err;
}

// Requests too large whatever they say of themselves: the connection ends
// after a few kilobytes, no command arrives, and the server answers the next.
TEST(ToolsLiveServer, EveryRequestIsBoundedInSize) {
    Served s;
    const std::string json = "Content-Type: application/json\r\n";
    struct Case {
        const char *what;
        std::string request;
        bool cutShort;  // too large for the socket's buffers: the sending fails
    } cases[] = {
        {"a 10 MB chunked body", s.Head("POST /command HTTP/1.1", json + "Transfer-Encoding: chunked\r\n\r\n") +
                                     [] {
                                         std::string chunks;
                                         const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
                                         while (chunks.size() < 10 * 1024 * 1024) chunks += chunk;
                                         return chunks;
                                     }(),
         true},
        {"100000 headers", s.Head("GET / HTTP/1.1") + [] {
             std::string many;
             for (int i = 0; i < 100000; ++i) many += "X-A: b\r\n";
             return many + "\r\n";
         }(),
         false},
        {"one header of 1 MB", s.Head("GET / HTTP/1.1") + "X-A: " + std::string(1 << 20, 'a') + "\r\n\r\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = Connect(s.server.Port());
        ASSERT_GE(fd, 0);
        const auto until = Clock::now() + std::chrono::seconds(10);
        const size_t sent = SendFor(fd, c.request, until);
        const std::string answer = ReadFor(fd, until);
        close(fd);
        if (c.cutShort) {
            EXPECT_LT(sent, c.request.size()) << "the server stopped reading";
        }
        EXPECT_EQ(answer.find("HTTP/1.1 2"), std::string::npos) << answer.substr(0, 200);
        EXPECT_FALSE(s.session.HasQueued());
    }
    httplib::Client client("127.0.0.1", s.server.Port());
    httplib::Result own = client.Get("/");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
}

// A head or a body sent a byte at a time ends at its deadline, not when
// the client gives up.
TEST(ToolsLiveServer, ASlowRequestEndsAtItsDeadline) {
    Served s;
    const std::string starts[] = {
        s.Head("GET / HTTP/1.1").substr(0, 20),
        s.Head("POST /command HTTP/1.1", "Content-Type: application/json\r\nContent-Length: 40\r\n\r\n{"),
    };
    std::vector<std::thread> clients;
    std::string answers[2];
    double took[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        clients.emplace_back([&, i] {
            const int fd = Connect(s.server.Port());
            if (fd < 0) return;
            const auto begun = Clock::now();
            SendFor(fd, starts[i], begun + std::chrono::seconds(1));
            answers[i] = ReadFor(fd, begun + std::chrono::seconds(20));
            took[i] = std::chrono::duration<double>(Clock::now() - begun).count();
            close(fd);
        });
    for (std::thread &t : clients) t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(took[i], 0.0) << starts[i];
        EXPECT_LT(took[i], 10.0) << "closed by the server: " << starts[i];
        EXPECT_EQ(answers[i].find("HTTP/1.1 2"), std::string::npos) << answers[i];
    }
}

// 300 connections that send a little and then nothing: the page's key
// still gets through at once.
TEST(ToolsLiveServer, SlowClientsDoNotKeepThePageOut) {
    Served s;
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i) {
        const int fd = Connect(s.server.Port());
        ASSERT_GE(fd, 0);
        const std::string part = s.Head("POST /command HTTP/1.1").substr(0, 10);
        send(fd, part.data(), part.size(), MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    httplib::Client client("127.0.0.1", s.server.Port());
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    const auto begun = Clock::now();
    httplib::Result r =
        client.Post("/command", {{"Origin", "http://" + s.host}}, kKey, sizeof kKey - 1, "application/json");
    const double took = std::chrono::duration<double>(Clock::now() - begun).count();
    for (int fd : slow) close(fd);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    // Behind them, it would wait for the library's read timeout (5 s) at least.
    EXPECT_LT(took, 3.0) << "the key waited behind the slow connections";
}

// The stream and the commands take the page's own origin and JSON alone.
TEST(ToolsLiveServer, TheStreamAndTheCommandsCheckWhoSendsWhat) {
    Served s;
    httplib::Client client("127.0.0.1", s.server.Port());
    client.set_read_timeout(5, 0);
    const std::string own = "http://" + s.host;
    httplib::Result foreign = client.Get("/events", {{"Origin", "http://127.0.0.1:1"}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
    EXPECT_NE(foreign->body.find("the stream is for the page itself"), std::string::npos);
    struct Case {
        const char *type;
        int status;
    } cases[] = {
        {"application/json", 200},
        {"Application/JSON; charset=utf-8", 200},
        {"application/jsonp", 415},
        {"application/json-patch+json", 415},
        {"text/plain", 415},
    };
    for (const Case &c : cases) {
        httplib::Result r = client.Post("/command", {{"Origin", own}}, kKey, sizeof kKey - 1, c.type);
        ASSERT_TRUE(r) << c.type;
        EXPECT_EQ(r->status, c.status) << c.type << ": " << r->body;
    }
}

// Ctrl-C the moment the session starts: the server stops all the same (the
// library ignores a stop before it runs, and the join would wait forever).
TEST(ToolsLiveServer, AStopRightAfterTheStartEnds) {
    for (int i = 0; i < 20; ++i) {
        LiveSession session;
        LiveServer server(session, PageCommandRules());
        std::string err;
        ASSERT_TRUE(server.Bind("127.0.0.1", 0, err)) << err;
        server.Start();
        server.Stop();
    }
}
