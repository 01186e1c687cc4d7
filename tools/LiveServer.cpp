#include "tools/LiveServer.h"

#include <cstdio>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tools/PageFiles.h"
#include "tools/PageOrigin.h"

using nlohmann::json;

namespace {

const size_t kMaxBody = 4096;      // a command is a few dozen bytes
const int kMaxStreams = 4;         // pages open at once
const size_t kThreads = 12;        // the streams and the commands beside them
const long kResultWaitMs = 1500;   // a command's answer waits this long for its step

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

}  // namespace

LiveServer::LiveServer(LiveSession &session, const PageCommandRules &rules)
    : session_(session), rules_(rules), http_(new httplib::Server) {
    http_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    http_->set_payload_max_length(kMaxBody);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    http_->set_keep_alive_max_count(1000);
    Routes();
}

LiveServer::~LiveServer() { Stop(); }

bool LiveServer::Bind(const std::string &address, int port, std::string &error) {
    if (port == 0) {
        port_ = http_->bind_to_any_port(address);
        if (port_ > 0) return true;
    } else if (http_->bind_to_port(address, port)) {
        port_ = port;
        return true;
    }
    error = "cannot listen on " + address + ":" + std::to_string(port) +
            " (the address is not this machine's, or the port is taken)";
    return false;
}

void LiveServer::Start() {
    thread_ = std::thread([this] { http_->listen_after_bind(); });
}

void LiveServer::Stop() {
    session_.Stop();
    if (http_) http_->stop();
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

    s.Get("/events", [this](const httplib::Request &, httplib::Response &res) {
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
        if (type.compare(0, 16, "application/json") != 0) {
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
