#pragma once
// A headless engine with the service stand-ins behind the game's components, as
// app::Session builds it, but from a behaviour in memory and with doubles where a
// test must see exactly what was asked. Scenes come from JSON text.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/SceneObject.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/GameSounds.hpp"
#include "sdk/desktop/DesktopServices.hpp"
#include "tests/TestContext.hpp"

namespace testing_support {

// Events as the game hands them over; the dependency check ends when the test says.
class FakeAnalytics final : public sdk::Analytics {
public:
    struct Event {
        std::string name;
        std::vector<sdk::EventParameter> params;
    };
    std::vector<Event> events;
    // Every event name is also written here when set, to order events against other calls.
    std::vector<std::string>* journal = nullptr;
    int checks = 0;
    bool checkThrows = false;

    void CheckDependencies(std::function<void(sdk::DependencyStatus)> onDone) override {
        if (checkThrows) throw std::runtime_error("no check today");
        ++checks;
        pending_ = std::move(onDone);
    }
    // Ends the check on a worker thread, as a device does, and waits for it.
    void FinishCheck(sdk::DependencyStatus status) {
        auto done = std::exchange(pending_, nullptr);
        std::thread worker([&] { done(status); });
        worker.join();
    }
    void LogEvent(std::string_view name) override { Add(name, {}); }
    void LogEvent(std::string_view name, std::string_view parameter, int value) override {
        Add(name, {{std::string(parameter), value}});
    }
    void LogEvent(std::string_view name, std::span<const sdk::EventParameter> parameters) override {
        Add(name, {parameters.begin(), parameters.end()});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.name);
        return names;
    }

private:
    void Add(std::string_view name, std::vector<sdk::EventParameter> params) {
        events.push_back({std::string(name), std::move(params)});
        if (journal) journal->push_back(std::string(name));
    }
    std::function<void(sdk::DependencyStatus)> pending_;
};

// A wall clock that stands where the test puts it.
class TestClock final : public sdk::Clock {
public:
    TimePoint now = sdk::DesktopClock::kStart;
    TimePoint Now() const override { return now; }
};

struct ServiceWorldOptions {
    sdk::SdkBehaviour behaviour;
    sdk::ServiceOverrides overrides;
    float dt = 1.0f / 60.0f;
};

// The stand-ins, with a recording analytics double.
inline ServiceWorldOptions WithAnalytics(sdk::Analytics& analytics) {
    ServiceWorldOptions o;
    o.overrides.analytics = &analytics;
    return o;
}

class ServiceWorld {
public:
    explicit ServiceWorld(ServiceWorldOptions options = {}) {
        // The ready flag is process-wide by design; each test starts before start-up.
        game::ServiceStartup::isInitialized = false;
        ContextOptions ro;
        ro.dt = options.dt;
        runner_ = std::make_unique<TestContext>(ro);
        engine::Engine& e = E();
        services_ = std::make_unique<sdk::DesktopServices>(options.behaviour, dataDir_, e.GetLog(),
                                                           e.GetMainThreadQueue(), options.overrides);
        sdk::AttachServices(e, *services_);
        game::sounds::Define(e.Get<engine::Audio>());
    }
    ~ServiceWorld() {
        // The scenes go before the services their components hold.
        runner_.reset();
        services_.reset();
        game::ServiceStartup::isInitialized = false;
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }

    engine::Engine& E() { return runner_->GetEngine(); }
    TestContext& Stepper() { return *runner_; }
    sdk::DesktopServices& Services() { return *services_; }
    sdk::DesktopAds& Ads() { return services_->GetDesktopAds(); }

    // Replaces the active scene with one built from text, as a scene load does.
    void Load(const std::string& sceneJson) {
        auto scene = std::make_unique<engine::Scene>(E(), "Test", -1, false);
        engine::SceneLoader(E(), "test.json").BuildScene(engine::ParseJson(sceneJson, "test.json"), *scene);
        E().SwitchActiveScene(std::move(scene));
    }

    void Run(int frames) { runner_->Run(static_cast<uint64_t>(frames)); }
    // Steps until the game time (dt times the frames run) has reached t.
    void RunUntilTime(double t) {
        while (E().GetTime().time + 1e-9 < t) runner_->Step();
    }

    // Captured log texts since the last call.
    std::vector<std::string> TakeLines() {
        std::vector<std::string> out;
        for (const auto& l : E().GetLog().Lines()) out.push_back(l.text);
        E().GetLog().ClearLines();
        return out;
    }
    bool Logged(const std::string& text) const { return runner_->GetEngine().GetLog().Contains(text); }
    size_t Count(const std::string& text) const { return runner_->GetEngine().GetLog().Count(text); }
    bool IsError(const std::string& text) const {
        for (const auto& l : runner_->GetEngine().GetLog().Lines())
            if (l.text == text) return l.level == engine::LogLevel::Error;
        return false;
    }

    template <class T> T* Find() { return E().FindObjectOfType<T>(); }

private:
    // The analytics stand-in writes its events here.
    std::filesystem::path dataDir_ =
        std::filesystem::temp_directory_path() / ("snakedash-services-" + std::to_string(::getpid()));
    std::unique_ptr<TestContext> runner_;
    std::unique_ptr<sdk::DesktopServices> services_;
};

} // namespace testing_support
