#include "sdk/Services.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MainThreadQueue.hpp"
#include "engine/core/Platform.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace sdk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::temp_directory_path() / ("snakedash_sdk_services_" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        log.SetEcho(false);
    }
    void TearDown() override { fs::remove_all(dataDir); }

    void Frame(Services& services, float dt = 1.0f / 60.0f) {
        services.Tick(dt);
        queue.Drain();
    }

    fs::path dataDir;
    engine::Log log;
    engine::MainThreadQueue queue;
    SdkBehaviour behaviour;
};

TEST_F(ServicesTest, EachTickAdvancesEveryStandInOneFrame) {
    behaviour.ads.interstitial.latency = 2;
    behaviour.remoteConfig.latency = 2;
    behaviour.consent.latency = 2;
    behaviour.analytics.latency = 2;
    Services services(behaviour, dataDir, log, queue);

    std::vector<std::string> done;
    services.GetAds().LoadInterstitial("unit", {}, [&](auto, auto) { done.push_back("ad"); });
    services.GetRemoteConfig().Fetch(0s, [&](const FetchTask&) { done.push_back("fetch"); });
    services.GetConsent().RequestInfoUpdate({}, [&](auto) { done.push_back("consent"); });
    std::atomic<bool> checked = false;
    services.GetAnalytics().CheckDependencies([&](DependencyStatus) { checked = true; });
    services.GetHaptics().PlayConstant(0.3f, 0.3f, 2.0f / 60);

    Frame(services);
    EXPECT_TRUE(done.empty());
    EXPECT_FALSE(checked);
    EXPECT_TRUE(services.GetHaptics().IsPlaying());
    Frame(services);
    EXPECT_EQ(done, (std::vector<std::string>{"ad", "fetch", "consent"}));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(services.GetHaptics().IsPlaying());
}

TEST_F(ServicesTest, AFetchStartedFromTheCheckWorkerCountsItsFramesFromTheNextTick) {
    behaviour.analytics.latency = 2;
    behaviour.remoteConfig.latency = 3;
    Services services(behaviour, dataDir, log, queue);

    // The game's start-up continuation: set the ready flag and start a fetch.
    std::atomic<bool> ready = false;
    int fetchedAtFrame = 0, frame = 0;
    services.GetAnalytics().CheckDependencies([&](DependencyStatus status) {
        ready = status == DependencyStatus::Available;
        services.GetRemoteConfig().Fetch(0s, [&](const FetchTask& task) {
            EXPECT_TRUE(task.Succeeded());
            fetchedAtFrame = frame;
        });
    });
    while (frame < 10 && !fetchedAtFrame) {
        ++frame;
        Frame(services);
        if (frame == 2) {
            EXPECT_TRUE(ready);
        }
    }
    EXPECT_EQ(fetchedAtFrame, 2 + 3);
}

class RecordingHaptics final : public Haptics {
public:
    void PlayConstant(float, float, float) override { played.push_back("constant"); }
    void PlayPreset(HapticPreset preset) override { played.push_back(std::string(HapticPresetName(preset))); }
    bool IsPlaying() const override { return false; }
    std::vector<std::string> played;
};

TEST_F(ServicesTest, ADoubleReplacesOnlyItsOwnStandIn) {
    RecordingHaptics haptics;
    ServiceOverrides overrides;
    overrides.haptics = &haptics;
    Services services(behaviour, dataDir, log, queue, overrides);
    services.GetHaptics().PlayPreset(HapticPreset::Failure);
    EXPECT_EQ(haptics.played, std::vector<std::string>{"Failure"});
    EXPECT_TRUE(log.Lines().empty()) << "the stand-in was not asked";
    EXPECT_EQ(&services.GetAds(), &services.GetDesktopAds());
    EXPECT_EQ(&services.GetAnalytics(), &services.GetDesktopAnalytics());
    EXPECT_EQ(&services.GetRemoteConfig(), &services.GetDesktopRemoteConfig());
    EXPECT_EQ(&services.GetConsent(), &services.GetDesktopConsent());
}

TEST_F(ServicesTest, ReachabilityFollowsTheBehaviourAndTheHostsSwitch) {
    behaviour.network = false;
    Services services(behaviour, dataDir, log, queue);
    engine::Platform platform;
    platform.reachability = services.Reachability();
    EXPECT_EQ(platform.Reachability(), engine::NetworkReachability::NotReachable);
    services.GetNetwork().SetOnline(true);
    EXPECT_EQ(platform.Reachability(), engine::NetworkReachability::ViaLocalArea);
}

TEST_F(ServicesTest, FetchTimesComeFromTheFrameClock) {
    behaviour.remoteConfig.latency = 4;
    Services services(behaviour, dataDir, log, queue);
    EXPECT_EQ(services.Now(), Services::kClockStart);
    services.GetRemoteConfig().Fetch(0s, {});
    for (int i = 0; i < 4; ++i) Frame(services, 0.25f);
    EXPECT_EQ(services.GetRemoteConfig().Info().fetchTime, Services::kClockStart + 1s);
}

} // namespace
} // namespace sdk
