/*
 * Checks the desktop remote config from fetch to activation, on a clock the test moves by hand. A
 * fetch counts its latency in Ticks, settles its task, and posts its completion to the main-thread
 * queue. The fetched values stay hidden from GetString until Activate makes them current. A failed
 * fetch leaves the active values and the last successful fetch time as they were, and a recent
 * enough fetch can answer a later one without the server.
 */
#include "sdk/desktop/DesktopRemoteConfig.hpp"
#include "engine/core/MainThreadQueue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace sdk {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

class RemoteConfigTest : public ::testing::Test {
protected:
    // The clock passed in reads the fixture's now at each call, so moving now in a test also ages
    // the cache of an object already built.
    DesktopRemoteConfig& Remote() {
        if (!remote)
            remote = std::make_unique<DesktopRemoteConfig>(behaviour, network, queue, [this] { return now; });
        return *remote;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Each frame lasts one second on the test's clock, and time moves before the tick, so
            // a fetch that ends in this tick is stamped with the new time.
            now += 1s;
            Remote().Tick();
            queue.Drain();
        }
    }

    // Fetches to the end; returns whether the completion saw a successful task.
    std::optional<bool> FetchToEnd(std::chrono::seconds cacheExpiration, int frames) {
        // Stays empty if the completion never came, which keeps a fetch that is still running
        // apart from one that failed.
        std::optional<bool> succeeded;
        Remote().Fetch(cacheExpiration, [&](const FetchTask& task) {
            EXPECT_TRUE(task.IsCompleted());
            succeeded = task.Succeeded();
        });
        Frames(frames);
        return succeeded;
    }

    std::optional<bool> ActivateToEnd() {
        std::optional<bool> activated;
        Remote().Activate([&](bool a) { activated = a; });
        EXPECT_FALSE(activated) << "activation completed inside the call";
        // Activation needs no Tick; its completion is already in the queue and one drain delivers
        // it.
        queue.Drain();
        return activated;
    }

    RemoteConfigBehaviour behaviour;
    DesktopNetwork network;
    engine::MainThreadQueue queue;
    // Starts well away from the clock's epoch, because a default TimePoint is what fetchTime holds
    // before any fetch has succeeded.
    TimePoint now = TimePoint(1000h);
    std::unique_ptr<DesktopRemoteConfig> remote;
};

TEST_F(RemoteConfigTest, AFetchEndsAtItsLatencyAndItsValuesWaitForActivation) {
    behaviour.latency = 4;
    behaviour.values = {{"all_Id_data", "{not json"}, {"all_Bool_data", ""}};
    EXPECT_EQ(Remote().Info().lastFetchStatus, FetchStatus::NoFetchYet);

    int completions = 0;
    FetchTask task = Remote().Fetch(0s, [&](const FetchTask&) { ++completions; });
    EXPECT_EQ(Remote().Info().lastFetchStatus, FetchStatus::Pending);
    // Three of the four latency frames. The fourth is split by hand below to show that the task is
    // settled by the tick, while its completion waits for the drain.
    Frames(3);
    EXPECT_FALSE(task.IsCompleted());
    now += 1s;
    Remote().Tick();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Succeeded());
    EXPECT_EQ(completions, 0) << "the completion ran inside Tick, not from the queue";
    queue.Drain();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Remote().Info().lastFetchStatus, FetchStatus::Success);
    EXPECT_EQ(Remote().Info().fetchTime, now);

    // The fetch has succeeded, yet the value still reads as empty until it is activated.
    // Afterwards the broken JSON comes back unchanged, since values are handed over as plain text
    // and not parsed. An unknown key also reads as empty.
    EXPECT_EQ(Remote().GetString("all_Id_data"), "");
    EXPECT_EQ(ActivateToEnd(), true);
    EXPECT_EQ(Remote().GetString("all_Id_data"), "{not json");
    EXPECT_EQ(Remote().GetString("unknown key"), "");
    EXPECT_EQ(ActivateToEnd(), false) << "nothing new was fetched";
}

TEST_F(RemoteConfigTest, DefaultValuesAreTheGamesTwoDocuments) {
    // The behaviour's values are left untouched here, so this pins the exact text of the defaults,
    // including the order of the keys.
    ASSERT_EQ(FetchToEnd(0s, behaviour.latency), true);
    ActivateToEnd();
    EXPECT_EQ(Remote().GetString("all_Bool_data"),
              R"({"CanShowAdAtPlayBtn":true,"CanShowAdAtPauseBtn":true,"CanShowAdAtNextBtn":true,)"
              R"("CanShowAdAtRestartBtn":true,"CanShowAdAtHomeBtn":true,"CanShowAdAtResumeBtn":true,)"
              R"("CanShowAppOpen":true})");
    EXPECT_EQ(Remote().GetString("all_Id_data"),
              R"({"BannerAdId":"desktop-test/banner","BigBannerId":"desktop-test/banner",)"
              R"("InterstitialAdId":"desktop-test/interstitial","_AppOpenAdId":"desktop-test/app-open",)"
              R"("_RewardedAdId":"desktop-test/rewarded","_RewardedInterAdId":"desktop-test/rewarded"})");
}

TEST_F(RemoteConfigTest, AFailedFetchChangesNoValue) {
    struct Case {
        const char* name;
        bool serverSucceeds;
        bool online;
    };
    for (const Case& c : {Case{"server failure", false, true}, Case{"offline", true, false}}) {
        SCOPED_TRACE(c.name);
        remote.reset();
        behaviour.fetchSucceeds = c.serverSucceeds;
        network.SetOnline(c.online);
        EXPECT_EQ(FetchToEnd(0s, behaviour.latency), false);
        EXPECT_EQ(Remote().Info().lastFetchStatus, FetchStatus::Failure);
        // No fetch has succeeded on this fresh object, so the time is still the default one even
        // though the status says Failure. Activation then finds nothing new and reports false.
        EXPECT_EQ(Remote().Info().fetchTime, TimePoint());
        EXPECT_EQ(ActivateToEnd(), false);
        EXPECT_EQ(Remote().GetString("all_Id_data"), "");
    }
}

TEST_F(RemoteConfigTest, AFailureAfterASuccessKeepsTheActiveValuesAndTheirTime) {
    FetchToEnd(0s, behaviour.latency);
    ActivateToEnd();
    const TimePoint fetched = Remote().Info().fetchTime;
    network.SetOnline(false);
    EXPECT_EQ(FetchToEnd(0s, behaviour.latency), false);
    EXPECT_EQ(Remote().Info().lastFetchStatus, FetchStatus::Failure);
    // The status describes the latest attempt, but the time still belongs to the last success.
    EXPECT_EQ(Remote().Info().fetchTime, fetched);
    EXPECT_FALSE(Remote().GetString("all_Id_data").empty());
}

TEST_F(RemoteConfigTest, AFreshCacheAnswersWithoutTheServer) {
    behaviour.latency = 5;
    FetchToEnd(0s, behaviour.latency);
    network.SetOnline(false);
    // The cached values are now 10 minutes old. A fetch that accepts an hour is answered in one
    // frame, despite the latency of 5 and the network being off. A fetch that accepts zero seconds
    // has to ask the server, and fails.
    now += 10min;
    EXPECT_EQ(FetchToEnd(1h, 1), true) << "cached values answer at the next frame";
    EXPECT_EQ(FetchToEnd(0s, behaviour.latency), false) << "a zero expiration always asks the server";
    // The values were fetched over 1 hour 10 minutes ago by now, past the one hour allowed, so the
    // fetch goes to the server and fails offline.
    now += 1h;
    EXPECT_EQ(FetchToEnd(1h, behaviour.latency), false) << "an hour-old cache has expired";
}

TEST_F(RemoteConfigTest, AFetchAskedFromAnotherThreadCompletesOnTheMainThread) {
    std::thread::id completedOn;
    std::thread asker(
        [&] { Remote().Fetch(0s, [&](const FetchTask&) { completedOn = std::this_thread::get_id(); }); });
    // Joining first means the request is fully made before this thread ticks, so the two threads
    // never use the remote config at the same time. The completion then runs in a drain on this
    // thread.
    asker.join();
    Frames(behaviour.latency);
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_EQ(Remote().FetchCount(), 1);
}

} // namespace
} // namespace sdk
