// What the world's thread and the page's connections share in a live
// session: the queue of page commands and their results, the latest picture
// of the world, the story and the plot. Everything here is guarded by one
// mutex; the world's thread is the only one that touches the world.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "tools/PageCommand.h"
#include "tools/RunReport.h"
#include "tools/ThinnedSeries.h"

class LiveSession {
public:
    struct Result {
        long id = 0;
        bool ok = false;
        std::string error;  // when not ok
        double time = 0;    // simulated s it was applied at
    };
    struct Queued {
        long id;
        PageCommand command;
    };
    // Where a connection is in the streams it is sent.
    struct Cursor {
        uint64_t seq = 0;        // the last state sent
        uint64_t story = 0;      // the next story line to send
        uint64_t plot = 0;       // the plot version sent
        uint64_t results = 0;    // results sent
        std::chrono::steady_clock::time_point plotSent{};
    };

    explicit LiveSession(size_t storyKept = 3000, size_t samplesKept = 2000, size_t queueMax = 64)
        : storyKept_(storyKept), samples_(samplesKept), queueMax_(queueMax) {}

    // ---- the page's side
    // Queues a world command for the next step; 0 when the queue is full.
    long Submit(const PageCommand &c);
    // Waits up to wait for the command's result; false when it has none yet.
    bool WaitResult(long id, std::chrono::milliseconds wait, Result &out);
    void SetPaused(bool paused);
    bool Paused() const;

    // ---- the world's side
    std::vector<Queued> TakeQueued();
    bool HasQueued() const;
    void PostResult(const Result &r);
    // The world after a step, as a JSON object.
    void Publish(const std::string &stateJson);
    void AddStoryLine(const std::string &utf8);
    // One sample a simulated second at most, thinned to samplesKept.
    void AddSample(const PlotSample &s);

    // ---- a connection's side
    // Waits up to wait for something new, then fills message with a JSON
    // object of what the cursor has not had yet. false when nothing came or
    // the session is stopping (see Stopping()).
    bool NextMessage(Cursor &c, std::chrono::milliseconds wait, std::string &message);
    // Connections open now; Join refuses beyond max.
    bool Join(int max);
    void Leave();
    // Whether a connection ever joined: the clock waits for the first page.
    bool EverJoined() const;

    // A refused request, for the page and the log.
    void Refused(const std::string &what);

    void Stop();
    bool Stopping() const;

private:
    mutable std::mutex m_;
    std::condition_variable changed_;
    size_t storyKept_;
    ThinnedSeries<PlotSample> samples_;
    size_t queueMax_;
    bool paused_ = false, stopping_ = false;
    int connections_ = 0;
    bool everJoined_ = false;
    long nextId_ = 1;
    std::deque<Queued> queue_;
    std::deque<Result> results_;  // the latest ones
    uint64_t resultsPosted_ = 0;
    std::string state_ = "{}";
    uint64_t seq_ = 0;
    std::deque<std::string> story_;
    uint64_t storyEnd_ = 0;  // number of lines ever added
    uint64_t plotVersion_ = 0;
    long long lastSampleSecond_ = -1;
    std::deque<std::string> refusals_;
    uint64_t refusalCount_ = 0;
};
