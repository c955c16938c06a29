#pragma once
// Remote-configuration SDK contract: fetched values become active on Activate and
// are read as text. Completions are posted to the main thread.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sdk {

enum class FetchStatus { NoFetchYet, Success, Failure, Pending };

// "NoFetchYet", "Success", "Failure" or "Pending", as the game logs it.
std::string_view FetchStatusName(FetchStatus status);

struct FetchInfo {
    // The outcome of the latest fetch to end; Pending while the first one runs.
    FetchStatus lastFetchStatus = FetchStatus::NoFetchYet;
    // When that fetch ended successfully; the epoch before any success.
    std::chrono::system_clock::time_point fetchTime{};
};

// One fetch, shared by copies; safe to read from any thread. Completed once the
// fetch has ended, whether it succeeded or not.
class FetchTask {
public:
    bool IsCompleted() const { return state_->completed.load(); }
    bool Succeeded() const { return state_->succeeded.load(); }
    // Implementations end the task here, before its completion is posted.
    void Complete(bool succeeded) {
        state_->succeeded = succeeded;
        state_->completed = true;
    }

private:
    struct State {
        std::atomic<bool> completed{false};
        std::atomic<bool> succeeded{false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;
    // Fetches the server's values, which stay inactive until Activate. May be called
    // from any thread. Values fetched successfully less than cacheExpiration ago are
    // reused without asking the server (zero: always ask). onDone is posted to the
    // main thread when the fetch ends, success or failure. Returns the pending task.
    virtual FetchTask Fetch(std::chrono::seconds cacheExpiration,
                            std::function<void(const FetchTask&)> onDone) = 0;
    virtual FetchInfo Info() const = 0;
    // Makes the last fetched values the active ones; onDone(true) when that changed
    // them, posted to the main thread.
    virtual void Activate(std::function<void(bool activated)> onDone) = 0;
    // The active value of key as text; empty when it has none.
    virtual std::string GetString(std::string_view key) const = 0;
};

inline std::string_view FetchStatusName(FetchStatus status) {
    switch (status) {
    case FetchStatus::NoFetchYet:
        return "NoFetchYet";
    case FetchStatus::Success:
        return "Success";
    case FetchStatus::Failure:
        return "Failure";
    case FetchStatus::Pending:
        return "Pending";
    }
    return "Failure";
}

} // namespace sdk
