// The live page's HTTP server: the page and its scripts, the stream of the
// world to the page (Server-Sent Events at /events), and the page's commands
// (small JSON requests to POST /command). It runs on threads of its own and
// reaches the world only through the LiveSession.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tools/LiveSession.h"
#include "tools/PageCommand.h"

namespace httplib {
class Server;
}

class LiveServer {
public:
    class Connections;
    class BoundedServer;

    LiveServer(LiveSession &session, const PageCommandRules &rules);
    ~LiveServer();
    LiveServer(const LiveServer &) = delete;
    LiveServer &operator=(const LiveServer &) = delete;

    // The meshes the page may fetch (GET /mesh/NAME, NAME as a vessel names
    // its mesh, "tarn\koba") are root's Meshes/NAME.msh; none before this.
    void ServeMeshesFrom(const std::string &root) { meshRoot_ = root; }
    // Binds address:port (port 0: any free one). false with the reason.
    bool Bind(const std::string &address, int port, std::string &error);
    int Port() const { return port_; }
    // Serves on a thread of its own until Stop.
    void Start();
    void Stop();

private:
    void Routes();

    LiveSession &session_;
    PageCommandRules rules_;
    std::unique_ptr<Connections> connections_;
    std::unique_ptr<BoundedServer> http_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};  // the library's listening returned
    int port_ = 0;
    std::string meshRoot_;
};
