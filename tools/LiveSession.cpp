/*
 * Carries commands from the page to the world and pictures of the world back, under one mutex and
 * one condition variable. A command enters through Submit, leaves in a batch with TakeQueued, and
 * its outcome travels by id from PostResult to WaitResult. Publish, PostResult, SetPaused and
 * Refused move a counter and wake the connections, which compare it in NextMessage with their own
 * Cursor. Stop is final: stopping_ is never cleared.
 */
#include "tools/LiveSession.h"

#include <cmath>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const size_t kResultsKept = 16;
const size_t kRefusalsKept = 8;
// The whole plot goes to a connection at most this often.
const std::chrono::milliseconds kPlotEvery(500);

}  // namespace

// Ids start at 1, so 0 can mean that nothing was queued, because the queue is full or the session
// is stopping.
long LiveSession::Submit(const PageCommand &c) {
    std::lock_guard<std::mutex> lock(m_);
    if (stopping_ || queue_.size() >= queueMax_) return 0;
    long id = nextId_++;
    queue_.push_back({id, c});
    return id;
}

// find runs once more after the wait because stopping_ alone also ends it; a result posted before
// Stop is thus still delivered. Only the last 16 results are searched.
bool LiveSession::WaitResult(long id, std::chrono::milliseconds wait, Result &out) {
    std::unique_lock<std::mutex> lock(m_);
    auto find = [&] {
        for (const Result &r : results_)
            if (r.id == id) {
                out = r;
                return true;
            }
        return false;
    };
    return changed_.wait_for(lock, wait, [&] { return find() || stopping_; }) && find();
}

void LiveSession::SetPaused(bool paused) {
    std::lock_guard<std::mutex> lock(m_);
    paused_ = paused;
    seq_++;  // connections are told at once
    changed_.notify_all();
}

bool LiveSession::Paused() const {
    std::lock_guard<std::mutex> lock(m_);
    return paused_;
}

std::vector<LiveSession::Queued> LiveSession::TakeQueued() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<Queued> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

bool LiveSession::HasQueued() const {
    std::lock_guard<std::mutex> lock(m_);
    return !queue_.empty();
}

void LiveSession::PostResult(const Result &r) {
    std::lock_guard<std::mutex> lock(m_);
    results_.push_back(r);
    resultsPosted_++;
    while (results_.size() > kResultsKept) results_.pop_front();
    changed_.notify_all();
}

void LiveSession::Publish(const std::string &stateJson) {
    std::lock_guard<std::mutex> lock(m_);
    state_ = stateJson;
    seq_++;
    changed_.notify_all();
}

// No wake here: new lines travel with the next message that something else sets off, such as a
// Publish. storyEnd_ counts dropped lines too, so a cursor's position stays valid.
void LiveSession::AddStoryLine(const std::string &utf8) {
    std::lock_guard<std::mutex> lock(m_);
    story_.push_back(utf8);
    storyEnd_++;
    while (story_.size() > storyKept_) story_.pop_front();
}

void LiveSession::AddSample(const PlotSample &s) {
    std::lock_guard<std::mutex> lock(m_);
    // 12.05 is offered, while 12.95 falls in second 12 again and is dropped. The start value -1
    // lets time 0 in.
    const long long second = (long long)std::floor(s.time);
    if (second <= lastSampleSecond_) return;
    lastSampleSecond_ = second;
    if (samples_.Offer(s)) plotVersion_++;
}

bool LiveSession::NextMessage(Cursor &c, std::chrono::milliseconds wait, std::string &message) {
    std::unique_lock<std::mutex> lock(m_);
    changed_.wait_for(lock, wait, [&] { return stopping_ || seq_ != c.seq || resultsPosted_ != c.results; });
    if (stopping_ || (seq_ == c.seq && resultsPosted_ == c.results)) return false;
    json j;
    j["paused"] = paused_;
    j["queued"] = queue_.size();
    j["refusals"] = refusalCount_;
    j["refused"] = json::array();
    for (const std::string &r : refusals_) j["refused"].push_back(r);
    // The story from where the connection is, or from the oldest line kept.
    const uint64_t first = storyEnd_ - story_.size();
    if (c.story < first) c.story = first;
    j["storyFrom"] = c.story;
    json story = json::array();
    for (uint64_t i = c.story; i < storyEnd_; i++) story.push_back(story_[(size_t)(i - first)]);
    j["story"] = story;
    c.story = storyEnd_;
    const auto now = std::chrono::steady_clock::now();
    // A cursor at plot version 0 gets its first plot at once. When the interval holds a plot back,
    // c.plot stays old, so a later message carries it.
    if (c.plot != plotVersion_ && (c.plot == 0 || now - c.plotSent >= kPlotEvery)) {
        json plot = json::array();
        for (const PlotSample &s : samples_.Items()) {
            // Two decimals, as the shelter saves its oxygen.
            plot.push_back({std::round(s.time * 100) / 100, s.oxygen, s.aboard, s.alive});
        }
        j["plot"] = plot;
        c.plot = plotVersion_;
        c.plotSent = now;
    }
    json results = json::array();
    for (const Result &r : results_)
        results.push_back({{"id", r.id}, {"ok", r.ok}, {"error", r.error}, {"time", r.time}});
    j["results"] = results;
    c.results = resultsPosted_;
    c.seq = seq_;
    // The replace handler keeps dump from throwing on bytes that are not UTF-8. substr(1) below
    // drops the opening brace to join the two objects; rest always has members, so the comma is
    // valid.
    std::string rest = j.dump(-1, ' ', false, json::error_handler_t::replace);
    // The world's picture is already JSON: it goes in as it is.
    message = "{\"world\":" + state_ + "," + rest.substr(1);
    return true;
}

bool LiveSession::Join(int max) {
    std::lock_guard<std::mutex> lock(m_);
    if (stopping_ || connections_ >= max) return false;
    connections_++;
    everJoined_ = true;
    return true;
}

bool LiveSession::EverJoined() const {
    std::lock_guard<std::mutex> lock(m_);
    return everJoined_;
}

void LiveSession::Leave() {
    std::lock_guard<std::mutex> lock(m_);
    connections_--;
}

void LiveSession::Refused(const std::string &what) {
    std::lock_guard<std::mutex> lock(m_);
    refusals_.push_back(what);
    refusalCount_++;
    while (refusals_.size() > kRefusalsKept) refusals_.pop_front();
    seq_++;
    changed_.notify_all();
}

// The wake lets waits in WaitResult and NextMessage end before their timeout.
void LiveSession::Stop() {
    std::lock_guard<std::mutex> lock(m_);
    stopping_ = true;
    changed_.notify_all();
}

bool LiveSession::Stopping() const {
    std::lock_guard<std::mutex> lock(m_);
    return stopping_;
}
