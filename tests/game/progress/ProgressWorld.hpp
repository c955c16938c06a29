#pragma once
// A headless game for the progression tests: the service stand-ins with a
// haptics double that counts every pulse asked for and a recording analytics
// double, the game's component types, and scenes built from JSON in memory with
// the game's real templates. The build list is "Test" (the scene a test loads)
// and the real "2-Loading", unless a content overlay brings its own.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/GameSounds.hpp"
#include "sdk/desktop/DesktopServices.hpp"
#include "tests/TestContext.hpp"
#include "tests/game/services/ServiceWorld.hpp"

namespace progress_test {

using nlohmann::json;

// Nothing ever plays long enough to drop the next pulse, so every call counts.
class CountingHaptics final : public sdk::Haptics {
public:
    int softImpacts = 0;
    int failures = 0;
    void PlayConstant(float, float, float) override { ++softImpacts; }
    void PlayPreset(sdk::HapticPreset preset) override {
        if (preset == sdk::HapticPreset::Failure) ++failures;
    }
    bool IsPlaying() const override { return false; }
};

struct ProgressWorldOptions {
    sdk::SdkBehaviour behaviour = QuickAds();
    std::string contentOverlay;
    uint64_t seed = 0;

    // Every ad step one frame long and the rewarded ad watched in two frames.
    static sdk::SdkBehaviour QuickAds() {
        sdk::SdkBehaviour b;
        b.ads.initLatency = 1;
        for (sdk::AdFormat f : {sdk::AdFormat::Banner, sdk::AdFormat::BigBanner, sdk::AdFormat::Interstitial,
                                sdk::AdFormat::AppOpen, sdk::AdFormat::Rewarded})
            b.ads.For(f).latency = 1;
        b.ads.rewarded.duration = 2;
        return b;
    }
};

class ProgressWorld {
public:
    CountingHaptics haptics;
    testing_support::FakeAnalytics analytics;

    explicit ProgressWorld(ProgressWorldOptions options = {}) {
        game::ServiceStartup::isInitialized = false;
        testing_support::ContextOptions ro;
        ro.engine.contentOverlay = options.contentOverlay;
        ro.engine.seed = options.seed;
        runner_ = std::make_unique<testing_support::TestContext>(ro);
        engine::Engine& e = E();
        sdk::ServiceOverrides overrides;
        overrides.haptics = &haptics;
        overrides.analytics = &analytics;
        services_ = std::make_unique<sdk::DesktopServices>(options.behaviour, DataDir(), e.GetLog(),
                                                           e.GetMainThreadQueue(), overrides);
        sdk::AttachServices(e, *services_);
        // Past the consent form, as a player who answered it on an earlier launch.
        services_->GetDesktopConsent().Remember(sdk::ConsentAnswer::Accept);
        game::sounds::Define(e.Get<engine::Audio>());
        if (options.contentOverlay.empty())
            e.GetScenes().SetBuildList({"Test", "2-Loading"});
        else
            e.GetScenes().LoadBuildList();
    }
    ~ProgressWorld() {
        runner_.reset();
        services_.reset();
        game::ServiceStartup::isInitialized = false;
        std::error_code ignored;
        std::filesystem::remove_all(DataDir(), ignored);
    }

    engine::Engine& E() { return runner_->GetEngine(); }
    engine::SettingsStore& Settings() { return engine::Settings(E()); }
    sdk::DesktopAds& Ads() { return services_->GetDesktopAds(); }
    int Stored(const std::string& key) { return Settings().HasKey(key) ? Settings().GetInt(key, 0) : -1; }

    // Builds the scene "Test" from these root objects.
    void Load(json objects) {
        E().GetScenes().LoadSceneFromDocument("Test", {{"objects", std::move(objects)}},
                                              "progress-test-scene");
    }
    void Step(engine::FrameInput input = {}) { runner_->Step(input); }
    void Run(int frames) { runner_->Run(static_cast<uint64_t>(frames)); }
    void RunSeconds(float seconds) { Run(static_cast<int>(seconds * 60.0f + 0.5f)); }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        return runner_->RunUntil(done, static_cast<uint64_t>(maxFrames));
    }

    engine::SceneObject& Named(const std::string& path) {
        for (engine::SceneObject* root : E().ActiveScene().Roots()) {
            if (root->Name() == path) return *root;
            const size_t slash = path.find('/');
            if (slash != std::string::npos && root->Name() == path.substr(0, slash))
                if (engine::Transform* t = root->GetTransform().Find(path.substr(slash + 1)))
                    return t->Object();
        }
        throw std::runtime_error("no object " + path);
    }
    template <class T> T& On(const std::string& path) {
        T* c = Named(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    std::string Text(const std::string& path) { return On<engine::TextWidget>(path).text; }
    bool Press(const std::string& path) { return On<engine::Button>(path).Press(); }

    std::string Active() { return E().GetScenes().ActiveName(); }
    size_t LogCount(const std::string& line) { return E().GetLog().Count(line); }

private:
    static std::filesystem::path DataDir() {
        return std::filesystem::temp_directory_path() / ("snakedash-progress-" + std::to_string(::getpid()));
    }

    std::unique_ptr<testing_support::TestContext> runner_;
    std::unique_ptr<sdk::DesktopServices> services_;
};

// Scene pieces.

inline json Rect() {
    return {{"type", "RectLayout"}};
}

// The haptics manager, and the ad manager with its logger when ads are wanted.
inline json ServicesObject(bool withAds = false) {
    json components = json::array({{{"type", "VibrationManager"}}});
    if (withAds) {
        components.push_back({{"type", "AdsManager"}, {"showTestAds", true}});
        components.push_back({{"type", "AnalyticsImp"}});
    }
    return {{"name", "Services"}, {"components", components}};
}

// A money label: text, its clip and the manager.
inline json MoneyObject() {
    return {{"name", "Money"},
            {"components",
             json::array({{{"type", "TextWidget"}},
                          {{"type", "Animation"}, {"clip", "MoneyPop"}, {"playAutomatically", false}},
                          {{"type", "MoneyManager"}}})}};
}

// A linear curve through (t0, v0) with the given slope, extended linearly both ways.
inline json Line(float t0, float v0, float slope) {
    return {{"keys", json::array({json::array({t0, v0, slope, slope}),
                                  json::array({t0 + 10, v0 + 10 * slope, slope, slope})})},
            {"before", "linear"},
            {"after", "linear"}};
}

} // namespace progress_test
