#include "tools/LiveServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tools/PageFiles.h"
#include "tools/PageOrigin.h"
#include "tools/RootFiles.h"

using nlohmann::json;

namespace {

const size_t kMaxBody = 4096;      // a command is a few dozen bytes
const int kMaxStreams = 24;        // pages open at once
const size_t kMaxMeshName = 128;
const std::streamsize kMaxMesh = 16 << 20;  // bytes; the shelter's are a few hundred kB
const long kResultWaitMs = 1500;   // a command's answer waits this long for its step

// What one connection may send, whatever its headers say: the library reads
// a chunked body of any size and any number of headers, and waits for each
// byte anew. Every connection carries one request.
const size_t kMaxHeadBytes = 16384;                  // the request line and the headers
const int kMaxHeadLines = 100;                       // lines of the head
const size_t kMaxBodyBytes = kMaxBody + 4096;        // a body as sent (chunked: with its framing)
const std::chrono::milliseconds kHeadTime(2000);     // from the connection to the end of the head
const std::chrono::milliseconds kBodyTime(3000);     // from the end of the head to the end of the body
const std::chrono::milliseconds kWriteTime(5000);    // for each write of the answer to go out
const size_t kMaxConnections = 512;                  // open at once, from everybody
const int kMaxReadingPerAddress = 32;                // still sending their request, from one address

void Reply(httplib::Response &res, int status, const json &body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response &res, int status, const std::string &why) { Reply(res, status, {{"error", why}}); }

// Printable text of what a request sent, for messages.
std::string Shown(const std::string &s) {
    std::string out;
    for (unsigned char c : s.substr(0, 80)) out += (c >= 0x20 && c < 0x7F && c != '\'') ? (char)c : '?';
    return out;
}

// Whether a Content-Type names JSON: the media type itself, letters in any
// case, optionally with parameters ("application/json; charset=utf-8").
bool IsJsonType(const std::string &type) {
    std::string media = type.substr(0, type.find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.pop_back();
    size_t start = media.find_first_not_of(" \t");
    media = start == std::string::npos ? std::string() : media.substr(start);
    for (char &c : media) c = (char)tolower((unsigned char)c);
    return media == "application/json";
}

// The address and port of a socket's own end or of its peer's.
void SocketAddress(int sock, bool peer, std::string &ip, int &port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    char text[INET6_ADDRSTRLEN] = "";
    port = 0;
    if ((peer ? getpeername : getsockname)(sock, reinterpret_cast<sockaddr *>(&addr), &len) == 0) {
        if (addr.ss_family == AF_INET) {
            const sockaddr_in *a = reinterpret_cast<const sockaddr_in *>(&addr);
            inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const sockaddr_in6 *a = reinterpret_cast<const sockaddr_in6 *>(&addr);
            inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
            port = ntohs(a->sin6_port);
        }
    }
    ip = text;
}

// A mesh name as a vessel gives it: parts of letters, digits, '_', '-' and
// blanks between '\' or '/'; nothing that could leave the meshes' folder.
bool IsMeshName(const std::string &name) {
    if (name.empty() || name.size() > kMaxMeshName) return false;
    std::string part;
    for (size_t i = 0; i <= name.size(); i++) {
        const char c = i < name.size() ? name[i] : '/';
        if (c == '/' || c == '\\') {
            if (part.empty() || part.find_first_not_of('.') == std::string::npos) return false;
            part.clear();
        } else if (isalnum((unsigned char)c) || c == '_' || c == '-' || c == ' ' || c == '.') {
            part += c;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// The connections open now. A client address that has many still sending
// their request loses its oldest when it opens another: slow or idle
// connections cannot keep the next one out.
class LiveServer::Connections {
public:
    bool Admit(int sock, const std::string &address) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_.size() >= kMaxConnections) return false;
        int reading = 0;
        Open *oldest = nullptr;
        for (Open &o : open_) {
            if (!o.reading || o.address != address) continue;
            if (!oldest) oldest = &o;
            reading++;
        }
        if (reading >= kMaxReadingPerAddress && oldest) {
            oldest->reading = false;
            shutdown(oldest->sock, SHUT_RDWR);  // its thread sees the end and closes it
        }
        open_.push_back({sock, address, true});
        return true;
    }
    void DoneReading(int sock) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Open &o : open_)
            if (o.sock == sock) o.reading = false;
    }
    // Before the socket is closed: no shutdown reaches another one of its number.
    void Leave(int sock) {
        std::lock_guard<std::mutex> lock(mutex_);
        open_.remove_if([sock](const Open &o) { return o.sock == sock; });
    }
    void ShutdownAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Open &o : open_) shutdown(o.sock, SHUT_RDWR);
    }

private:
    struct Open {
        int sock;
        std::string address;
        bool reading;  // the request not read whole yet
    };
    std::mutex mutex_;
    std::list<Open> open_;
};

namespace {

using Clock = std::chrono::steady_clock;

// One connection's bytes, read against its deadlines and sizes: the head
// within kHeadTime, kMaxHeadBytes and kMaxHeadLines, then the body within
// kBodyTime and kMaxBodyBytes. A read past a limit fails, and the library
// closes the connection.
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(int sock, LiveServer::Connections &connections)
        : sock_(sock), connections_(connections), deadline_(Clock::now() + kHeadTime) {}

    bool is_readable() const override { return Wait(POLLIN, deadline_); }
    bool is_writable() const override { return Wait(POLLOUT, Clock::now() + kWriteTime); }

    ssize_t read(char *ptr, size_t size) override {
        const size_t room = inHead_ ? kMaxHeadBytes - headBytes_ : kMaxBodyBytes - bodyBytes_;
        if (room == 0 || !Wait(POLLIN, deadline_)) return -1;
        if (size > room) size = room;
        ssize_t n;
        do n = recv(sock_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return -1;
        for (ssize_t i = 0; i < n; ++i) {
            if (!inHead_) {
                bodyBytes_++;
                continue;
            }
            headBytes_++;
            const char c = ptr[i];
            if (c == '\n') {
                if (++headLines_ > kMaxHeadLines) return -1;
                if (lineLength_ == 0) {  // the blank line: the head is whole
                    inHead_ = false;
                    deadline_ = Clock::now() + kBodyTime;
                }
                lineLength_ = 0;
            } else if (c != '\r') {
                lineLength_++;
            }
        }
        return n;
    }

    ssize_t write(const char *ptr, size_t size) override {
        if (!answering_) {
            // The answer begins: the request has been read.
            answering_ = true;
            connections_.DoneReading(sock_);
        }
        if (!is_writable()) return -1;
        ssize_t n;
        do n = send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { SocketAddress(sock_, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { SocketAddress(sock_, false, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    bool Wait(short what, Clock::time_point until) const {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p = {sock_, what, 0};
            const int r = poll(&p, 1, (int)left);
            if (r < 0 && errno == EINTR) continue;
            return r > 0 && (p.revents & (what | POLLHUP | POLLERR));
        }
    }
    int sock_;
    LiveServer::Connections &connections_;
    Clock::time_point deadline_;
    bool inHead_ = true, answering_ = false;
    size_t headBytes_ = 0, bodyBytes_ = 0, lineLength_ = 0;
    int headLines_ = 0;
};

// A thread for each connection, so that one that is slow holds only itself;
// their number is bounded by Connections. Shutdown waits for them all.
class ConnectionThreads : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override {
        std::shared_ptr<State> state = state_;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->running++;
        }
        std::thread([state, fn = std::move(fn)] {
            fn();
            std::lock_guard<std::mutex> lock(state->mutex);
            if (--state->running == 0) state->idle.notify_all();
        }).detach();
    }
    void shutdown() override {
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->idle.wait(lock, [this] { return state_->running == 0; });
    }

private:
    // Shared with the threads: the last one may end after the queue is gone.
    struct State {
        std::mutex mutex;
        std::condition_variable idle;
        size_t running = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

// The library's server with each connection read through a BoundedStream.
class LiveServer::BoundedServer : public httplib::Server {
public:
    explicit BoundedServer(Connections &connections) : connections_(connections) {}
    // After the bind: room for many connections arriving at once.
    void Backlog() { ::listen(svr_sock_, 128); }

private:
    bool process_and_close_socket(socket_t sock) override {
        bool ok = false;
        std::string address;
        int port = 0;
        SocketAddress(sock, true, address, port);
        if (connections_.Admit(sock, address)) {
            BoundedStream stream(sock, connections_);
            bool closed = false;
            ok = process_request(stream, true, closed, [](httplib::Request &) {});
            connections_.Leave(sock);
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
    Connections &connections_;
};

LiveServer::LiveServer(LiveSession &session, const PageCommandRules &rules)
    : session_(session), rules_(rules), connections_(new Connections), http_(new BoundedServer(*connections_)) {
    http_->new_task_queue = [] { return new ConnectionThreads; };
    http_->set_payload_max_length(kMaxBody);
    http_->set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(kHeadTime).count(), 0);
    http_->set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(kWriteTime).count(), 0);
    http_->set_keep_alive_max_count(1);
    // The port is this session's alone: no SO_REUSEPORT, with which a second
    // session could listen beside it and get half of the page's requests.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    Routes();
}

LiveServer::~LiveServer() { Stop(); }

bool LiveServer::Bind(const std::string &address, int port, std::string &error) {
    if (port == 0) {
        port_ = http_->bind_to_any_port(address);
        if (port_ > 0) {
            http_->Backlog();
            return true;
        }
    } else if (http_->bind_to_port(address, port)) {
        port_ = port;
        http_->Backlog();
        return true;
    }
    error = "cannot listen on " + address + ":" + std::to_string(port) +
            " (the address is not this machine's, or the port is taken)";
    return false;
}

void LiveServer::Start() {
    thread_ = std::thread([this] {
        http_->listen_after_bind();
        listenEnded_ = true;
    });
    // Until the library runs, its stop does nothing: a Stop right after the
    // start (Ctrl-C at once) would leave it listening, and the join waiting.
    while (!http_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LiveServer::Stop() {
    session_.Stop();
    if (http_) http_->stop();
    if (connections_) connections_->ShutdownAll();
    if (thread_.joinable()) thread_.join();
}

void LiveServer::Routes() {
    httplib::Server &s = *http_;
    // Every request first: it must name this machine (no DNS rebinding).
    s.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        const std::string host = req.get_header_value("Host");
        if (IsOwnHost(host, port_)) return httplib::Server::HandlerResponse::Unhandled;
        session_.Refused("a request for the host '" + Shown(host) + "'");
        res.status = 403;
        res.set_content("refused: '" + Shown(host) +
                            "' is not this machine's address; open the page at http://127.0.0.1:" +
                            std::to_string(port_) + "/\n",
                        "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.set_post_routing_handler([](const httplib::Request &, httplib::Response &res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("X-Frame-Options", "DENY");
    });
    s.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty()) return;
        if (res.status == 413)
            Refuse(res, 413, "refused: the request is larger than " + std::to_string(kMaxBody) + " bytes");
        else
            Refuse(res, res.status, "refused: no such page or request (" + std::to_string(res.status) + ")");
    });

    auto file = [&s](const char *path, const char *name, const char *type) {
        s.Get(path, [name, type](const httplib::Request &, httplib::Response &res) {
            // The page's own files only: nothing else may run in it or be fetched.
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self'; "
                           "img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
            res.set_content(PageFile(name), type);
        });
    };
    file("/", "live.html", "text/html; charset=utf-8");
    file("/live.js", "live.js", "text/javascript; charset=utf-8");
    file("/plot.js", "plot.js", "text/javascript; charset=utf-8");
    file("/style.css", "style.css", "text/css; charset=utf-8");
    file("/scene.js", "scene.js", "text/javascript; charset=utf-8");
    file("/mesh.js", "mesh.js", "text/javascript; charset=utf-8");
    file("/story.js", "story.js", "text/javascript; charset=utf-8");
    // three.js as the system has it, built in: the page fetches nothing from elsewhere.
    file("/three.min.js", "three.min.js", "text/javascript; charset=utf-8");

    s.Get(R"(/mesh/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
        const std::string name = req.matches[1];
        std::string path;
        if (!meshRoot_.empty() && IsMeshName(name)) path = RootFileNoCase(meshRoot_, "Meshes/" + name + ".msh");
        std::ifstream in(path, std::ios::binary);
        if (path.empty() || !in) {
            Refuse(res, 404, "refused: no mesh '" + Shown(name) + "' in the root's Meshes folder");
            return;
        }
        std::ostringstream text;
        char buf[65536];
        std::streamsize total = 0;
        while (in.read(buf, sizeof buf) || in.gcount() > 0) {
            total += in.gcount();
            if (total > kMaxMesh) {
                Refuse(res, 413, "refused: the mesh '" + Shown(name) + "' is larger than 16 MB");
                return;
            }
            text.write(buf, in.gcount());
        }
        res.set_content(text.str(), "text/plain; charset=windows-1252");
    });

    s.Get("/events", [this](const httplib::Request &req, httplib::Response &res) {
        // A page of another site that opens the stream sends its Origin;
        // the page itself may send none.
        const std::string origin = req.get_header_value("Origin");
        if (req.has_header("Origin") && !IsOwnOrigin(origin, req.get_header_value("Host"), port_)) {
            session_.Refused("a stream for '" + Shown(origin) + "'");
            Refuse(res, 403, "refused: the stream is for the page itself (its origin was '" + Shown(origin) + "')");
            return;
        }
        if (!session_.Join(kMaxStreams)) {
            Refuse(res, 503, "refused: " + std::to_string(kMaxStreams) + " pages are open already");
            return;
        }
        auto cursor = std::make_shared<LiveSession::Cursor>();
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, cursor](size_t, httplib::DataSink &sink) {
                std::string message;
                if (session_.NextMessage(*cursor, std::chrono::milliseconds(1000), message)) {
                    std::string event = "data: " + message + "\n\n";
                    return sink.write(event.data(), event.size());
                }
                if (session_.Stopping()) {
                    sink.done();
                    return true;
                }
                // A comment keeps the connection alive and finds a closed one.
                static const char kIdle[] = ": idle\n\n";
                return sink.write(kIdle, sizeof kIdle - 1);
            },
            [this](bool) { session_.Leave(); });
    });

    s.Post("/command", [this](const httplib::Request &req, httplib::Response &res) {
        const std::string origin = req.get_header_value("Origin");
        if (!IsOwnOrigin(origin, req.get_header_value("Host"), port_)) {
            session_.Refused("a command from '" + Shown(origin.empty() ? "no origin" : origin) + "'");
            Refuse(res, 403, "refused: a command must come from the page itself (its origin was '" + Shown(origin) + "')");
            return;
        }
        const std::string type = req.get_header_value("Content-Type");
        if (!IsJsonType(type)) {
            Refuse(res, 415, "refused: a command is sent as application/json");
            return;
        }
        PageCommand c;
        std::string error;
        if (!ParsePageCommand(req.body, rules_, c, error)) {
            Refuse(res, 400, "refused: " + error);
            return;
        }
        if (c.kind == PageCommand::PAUSE || c.kind == PageCommand::RESUME) {
            session_.SetPaused(c.kind == PageCommand::PAUSE);
            Reply(res, 200, {{"ok", true}});
            return;
        }
        long id = session_.Submit(c);
        if (id == 0) {
            Refuse(res, 503, "refused: too many commands are waiting for their step");
            return;
        }
        LiveSession::Result r;
        if (!session_.WaitResult(id, std::chrono::milliseconds(kResultWaitMs), r)) {
            Reply(res, 202, {{"queued", true}, {"id", id}, {"command", c.line}});
            return;
        }
        if (r.ok)
            Reply(res, 200, {{"ok", true}, {"id", id}, {"time", r.time}, {"command", c.line}});
        else
            Reply(res, 422, {{"error", r.error}, {"id", id}, {"command", c.line}});
    });
}
