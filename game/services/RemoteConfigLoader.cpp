/*
 * Carries remote values into the game's records through a chain of callbacks: OnCreate starts a
 * fetch, its end leads to FetchComplete, a successful fetch to activation, and activation to
 * ApplyRemoteValues, which replaces each record whole or leaves it as it was. Where the SDK
 * service is absent, the chain stops quietly at that step. links::RemoteConfig names the surviving
 * component and decides which one handles a finished fetch.
 */
#include "game/services/RemoteConfigLoader.hpp"

#include <array>
#include <chrono>
#include <ctime>
#include <utility>

#include "engine/core/Engine.hpp"
#include "engine/core/SceneManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/RecordJson.hpp"
#include "game/services/WeakHandler.hpp"
#include "game/shared/Links.hpp"
#include "sdk/Services.hpp"

namespace game {

namespace {

using Bools = RemoteConfigLoader::CheckBools;

// This table feeds the scene fields, the writer and the reader; a switch missing from it would be
// in none of them and keep its default.
const std::array<std::pair<const char*, bool Bools::*>, 7> kBoolMembers{{
    {"CanShowAdAtPlayBtn", &Bools::CanShowAdAtPlayBtn},
    {"CanShowAdAtPauseBtn", &Bools::CanShowAdAtPauseBtn},
    {"CanShowAdAtNextBtn", &Bools::CanShowAdAtNextBtn},
    {"CanShowAdAtRestartBtn", &Bools::CanShowAdAtRestartBtn},
    {"CanShowAdAtHomeBtn", &Bools::CanShowAdAtHomeBtn},
    {"CanShowAdAtResumeBtn", &Bools::CanShowAdAtResumeBtn},
    {"CanShowAppOpen", &Bools::CanShowAppOpen},
}};

// UTC, "2025-01-01 00:00:03".
std::string DateTime(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return std::string(text, n);
}

// The record of a remote value; nullopt, with one error line naming the key (and the
// member at fault, when the document says which), when the value is missing, empty or
// not the record's document.
template <class Record>
std::optional<Record> Read(engine::Log& log, sdk::RemoteConfig& rc, std::string_view key) {
    const std::string text = rc.GetString(key);
    if (text.empty()) {
        log.Error("Remote value " + std::string(key) + " is missing or empty; the previous record stays.");
        return std::nullopt;
    }
    // Stays empty when the reader names no member: for text that is no JSON object, and for the
    // switches, whose reader ignores this argument. The error line then says only that the
    // document is not valid.
    std::string fault;
    std::optional<Record> record = Record::FromJson(text, &fault);
    if (!record)
        log.Error("Remote value " + std::string(key) +
                  (fault.empty() ? " is not a valid document" : " is refused: " + fault) +
                  "; the previous record stays.");
    return record;
}

} // namespace

void Bools::Fields(engine::FieldVisitor& v) {
    for (const auto& [name, member] : kBoolMembers) v.Visit(name, this->*member);
}

std::string Bools::ToJson() const {
    return RecordToJson(*this, kBoolMembers);
}

std::optional<Bools> Bools::FromJson(std::string_view text, std::string*) {
    return RecordFromJson<Bools>(text, kBoolMembers);
}

const engine::AutoRegistration RemoteConfigLoader::registration{
    [](engine::ComponentRegistry& r) { r.Register<RemoteConfigLoader>("RemoteConfigScript"); }};

void RemoteConfigLoader::Fields(engine::FieldVisitor& v) {
    v.Visit("adManager", adManager);
    v.Visit("BoolData", BoolData);
}

void RemoteConfigLoader::OnCreate() {
    if (!links::RemoteConfig) {
        links::RemoteConfig = this;
        GetScenes().DontDestroyOnLoad(Object());
    } else {
        // Removed, yet it goes on: it still prints and fetches.
        GetEngine().Destroy(*this);
    }
    // A duplicate comes through here too, after Destroy, so this object must stay usable until
    // OnCreate returns. The scene's reference is tried before links::Ads; ApplyRemoteValues asks
    // in the opposite order.
    if (AdsManager* ads = adManager ? adManager.Get() : links::Ads.Get())
        GetLog().Info("json:" + ads->AllIdsData.ToJson());
    GetLog().Info("json:" + BoolData.ToJson());
    CheckRemoteConfigValues();
}

sdk::RemoteConfig* RemoteConfigLoader::Sdk() const {
    auto* services = GetEngine().Service<sdk::Services>();
    return services ? &services->GetRemoteConfig() : nullptr;
}

void RemoteConfigLoader::LogPrefixed(std::string_view log) {
    GetLog().Info("## " + std::string(log));
}

sdk::FetchTask RemoteConfigLoader::CheckRemoteConfigValues() {
    LogPrefixed("Fetching data...");
    sdk::RemoteConfig* rc = Sdk();
    if (!rc) return {};
    // A removed duplicate's fetch is the survivor's to apply, even once the
    // duplicate's scene is gone.
    return rc->Fetch(
        std::chrono::seconds(0), [self = WeakRef<RemoteConfigLoader>()](const sdk::FetchTask& task) {
            // The survivor is looked up when the fetch ends, not when it starts. The weak
            // reference to the component that asked serves only when no survivor is linked by
            // then; with both gone, the result is dropped.
            if (RemoteConfigLoader* target = links::RemoteConfig ? links::RemoteConfig.Get() : self.Get())
                target->FetchComplete(task);
        });
}

void RemoteConfigLoader::FetchComplete(const sdk::FetchTask& fetchTask) {
    if (!fetchTask.IsCompleted()) {
        GetLog().Error("Retrieval hasn't finished.");
        return;
    }
    sdk::RemoteConfig* rc = Sdk();
    if (!rc) return;
    // The task has only told that the fetch ended; whether it succeeded is read from the service.
    // The activation callback captures this copy, so the time it logs is the one read here.
    const sdk::FetchInfo info = rc->Info();
    if (info.lastFetchStatus != sdk::FetchStatus::Success) {
        GetLog().Error("FetchComplete was unsuccessful\nLastFetchStatus: " +
                       std::string(sdk::FetchStatusName(info.lastFetchStatus)));
        return;
    }
    // Applied whatever activation reports: the values read are the active ones.
    rc->Activate(
        WeakHandler(*this, [info](RemoteConfigLoader& self, bool) { self.ApplyRemoteValues(info); }));
}

void RemoteConfigLoader::ApplyRemoteValues(const sdk::FetchInfo& info) {
    sdk::RemoteConfig* rc = Sdk();
    if (!rc) return;
    GetLog().Info("Remote data loaded and ready for use. Last fetch time " + DateTime(info.fetchTime) + ".");
    // The units first, then the switches.
    if (auto ids = Read<IdInfo>(GetLog(), *rc, kIdDataKey))
        if (AdsManager* ads = links::Ads ? links::Ads.Get() : adManager.Get()) ads->AllIdsData = *ids;
    // The new record starts from the defaults, not from the current switches: a document holding
    // only "CanShowAppOpen": false sets the other six to true, even one that an earlier document
    // had turned off.
    if (auto bools = Read<CheckBools>(GetLog(), *rc, kBoolDataKey)) BoolData = *bools;
}

} // namespace game
