#include "sdk/desktop/DesktopServices.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MainThreadQueue.hpp"
#include "tests/TestContext.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace sdk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's data; the removal below clears what an earlier process with the same id may have
        // left.
        dataDir = fs::temp_directory_path() / ("snakedash_sdk_services_" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        log.SetEcho(false);
    }
    void TearDown() override { fs::remove_all(dataDir); }

    // Drains after the tick, so work the tick posts to the queue runs within the same call. With
    // the order reversed it would wait for the next frame and the frame counts below would be off
    // by one.
    void Frame(DesktopServices& host, float dt = 1.0f / 60.0f) {
        host.Tick(dt);
        queue.Drain();
    }

    fs::path dataDir;
    engine::Log log;
    engine::MainThreadQueue queue;
    SdkBehaviour behaviour;
};

TEST_F(DesktopServicesTest, EachTickAdvancesEveryStandInOneFrame) {
    behaviour.ads.interstitial.latency = 2;
    behaviour.remoteConfig.latency = 2;
    behaviour.consent.latency = 2;
    behaviour.analytics.latency = 2;
    DesktopServices host(behaviour, dataDir, log, queue);
    Services& services = host.GetServices();

    std::vector<std::string> done;
    services.GetAds().LoadInterstitial("unit", {}, [&](auto, auto) { done.push_back("ad"); });
    services.GetRemoteConfig().Fetch(0s, [&](const FetchTask&) { done.push_back("fetch"); });
    services.GetConsent().RequestInfoUpdate({}, [&](auto) { done.push_back("consent"); });
    // Atomic and kept apart from the done list, since this callback may run on a worker thread,
    // where an unguarded push_back would race with the others.
    std::atomic<bool> checked = false;
    services.GetAnalytics().CheckDependencies([&](DependencyStatus) { checked = true; });
    // Lasts two default frames of 1/60 s, so it runs out in the same frame as the latencies of 2.
    services.GetHaptics().PlayConstant(0.3f, 0.3f, 2.0f / 60);

    Frame(host);
    EXPECT_TRUE(done.empty());
    EXPECT_FALSE(checked);
    EXPECT_TRUE(services.GetHaptics().IsPlaying());
    Frame(host);
    EXPECT_EQ(done, (std::vector<std::string>{"ad", "fetch", "consent"}));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(services.GetHaptics().IsPlaying());
}

TEST_F(DesktopServicesTest, AFetchStartedFromTheCheckWorkerCountsItsFramesFromTheNextTick) {
    behaviour.analytics.latency = 2;
    behaviour.remoteConfig.latency = 3;
    DesktopServices host(behaviour, dataDir, log, queue);
    Services& services = host.GetServices();

    // The game's start-up continuation: set the ready flag and start a fetch.
    std::atomic<bool> ready = false;
    // Zero means not fetched yet; the loop counts frames from 1, so no real frame is mistaken for
    // it.
    int fetchedAtFrame = 0, frame = 0;
    services.GetAnalytics().CheckDependencies([&](DependencyStatus status) {
        ready = status == DependencyStatus::Available;
        services.GetRemoteConfig().Fetch(0s, [&](const FetchTask& task) {
            EXPECT_TRUE(task.Succeeded());
            fetchedAtFrame = frame;
        });
    });
    // The limit of 10 turns a fetch that never completes into a failed expectation instead of an
    // endless loop.
    while (frame < 10 && !fetchedAtFrame) {
        ++frame;
        Frame(host);
        if (frame == 2) {
            EXPECT_TRUE(ready);
        }
    }
    // The check ends in frame 2, and the fetch it starts counts frames 3, 4 and 5. Had frame 2
    // counted as well, the result would be 4.
    EXPECT_EQ(fetchedAtFrame, 2 + 3);
}

class RecordingHaptics final : public Haptics {
public:
    void PlayConstant(float, float, float) override { played.push_back("constant"); }
    void PlayPreset(HapticPreset preset) override { played.push_back(std::string(HapticPresetName(preset))); }
    bool IsPlaying() const override { return false; }
    std::vector<std::string> played;
};

TEST_F(DesktopServicesTest, ADoubleReplacesOnlyItsOwnStandIn) {
    // Declared before the host so that it outlives it, as the overrides carry only a pointer.
    RecordingHaptics haptics;
    ServiceOverrides overrides;
    overrides.haptics = &haptics;
    DesktopServices host(behaviour, dataDir, log, queue, overrides);
    Services& services = host.GetServices();
    services.GetHaptics().PlayPreset(HapticPreset::Failure);
    EXPECT_EQ(haptics.played, std::vector<std::string>{"Failure"});
    EXPECT_TRUE(log.Lines().empty()) << "the stand-in was not asked";
    EXPECT_EQ(&services.GetAds(), &host.GetDesktopAds());
    EXPECT_EQ(&services.GetAnalytics(), &host.GetDesktopAnalytics());
    EXPECT_EQ(&services.GetRemoteConfig(), &host.GetDesktopRemoteConfig());
    EXPECT_EQ(&services.GetConsent(), &host.GetDesktopConsent());
    EXPECT_EQ(&services.GetClock(), &host.GetDesktopClock());
    EXPECT_EQ(&services.GetAppState(), &host.GetAppState());
}

TEST_F(DesktopServicesTest, AttachedTheyServeTheGameAndFollowTheNetworkSwitch) {
    behaviour.network = false;
    behaviour.consent.latency = 1;
    testing_support::TestContext runner;
    engine::Engine& e = runner.GetEngine();
    // Takes the engine's queue instead of the fixture's, so runner.Step() alone has to deliver the
    // callbacks.
    DesktopServices host(behaviour, dataDir, log, e.GetMainThreadQueue());
    AttachServices(e, host);
    EXPECT_EQ(e.Service<Services>(), &host.GetServices());
    EXPECT_EQ(e.GetPlatform().Reachability(), engine::NetworkReachability::NotReachable);
    host.GetNetwork().SetOnline(true);
    EXPECT_EQ(e.GetPlatform().Reachability(), engine::NetworkReachability::ViaLocalArea);

    // Ticked at frame step 2: what ends then is delivered in the same frame.
    bool updated = false;
    host.GetServices().GetConsent().RequestInfoUpdate({}, [&](auto) { updated = true; });
    runner.Step();
    EXPECT_TRUE(updated);
}

// The browser's network (navigator.onLine) in place of the stand-in's switch.
class SwitchedNetwork final : public NetworkStatus {
public:
    // Reads the flag on every call, so flipping it between two requests is enough to change the
    // outcome of the second.
    engine::NetworkReachability Reachability() const override {
        return online ? engine::NetworkReachability::ViaCarrier : engine::NetworkReachability::NotReachable;
    }
    bool online = false;
};

TEST_F(DesktopServicesTest, APlatformsNetworkIsWhatTheGameReadsAndTheStandInsRequestsFollow) {
    SwitchedNetwork network;
    ServiceOverrides overrides;
    overrides.network = &network;
    behaviour.consent.latency = 1;
    DesktopServices host(behaviour, dataDir, log, queue, overrides);
    EXPECT_EQ(&host.GetNetworkStatus(), &network); // what AttachServices hands the game
    std::vector<std::optional<Error>> updates;
    auto update = [&] {
        host.GetServices().GetConsent().RequestInfoUpdate(
            {}, [&](std::optional<Error> error) { updates.push_back(error); });
        Frame(host);
    };
    update();
    network.online = true;
    update();
    // These two assertions stop the test before it indexes a missing entry or dereferences an
    // empty optional.
    ASSERT_EQ(updates.size(), 2u);
    ASSERT_TRUE(updates[0]);
    EXPECT_EQ(updates[0]->Text(), kOfflineError.Text()) << "the stand-in switch (online) was consulted";
    EXPECT_FALSE(updates[1]);
}

TEST_F(DesktopServicesTest, FetchTimesComeFromTheFrameClock) {
    behaviour.remoteConfig.latency = 4;
    DesktopServices host(behaviour, dataDir, log, queue);
    Services& services = host.GetServices();
    EXPECT_EQ(services.GetClock().Now(), DesktopClock::kStart);
    services.GetRemoteConfig().Fetch(0s, {});
    for (int i = 0; i < 4; ++i) Frame(host, 0.25f);
    // Four frames of 0.25 s make exactly 1 s. The fetch ends in the fourth, so its time must
    // include that frame's step; a clock advanced after the fetch would give 0.75 s.
    EXPECT_EQ(services.GetRemoteConfig().Info().fetchTime, DesktopClock::kStart + 1s);
    EXPECT_EQ(services.GetClock().Now(), DesktopClock::kStart + 1s);
}

} // namespace
} // namespace sdk
