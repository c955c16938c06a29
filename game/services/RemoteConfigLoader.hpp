#pragma once
// Fetches the two remote documents and applies them: "all_Id_data" replaces the
// ad manager's unit record, "all_Bool_data" the switches. The first component
// created survives scene loads; a later one removes its own component but still
// prints its records and fetches, and what it fetches lands on the survivors.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Ref.hpp"
#include "sdk/RemoteConfig.hpp"

namespace game {

class AdsManager;

class RemoteConfigLoader : public engine::Component { // known to scenes as "RemoteConfigScript"
public:
    // On/off switches, fetched and printed; nothing in the game reads them.
    struct CheckBools {
        bool CanShowAdAtPlayBtn = true;
        bool CanShowAdAtPauseBtn = true;
        bool CanShowAdAtNextBtn = true;
        bool CanShowAdAtRestartBtn = true;
        bool CanShowAdAtHomeBtn = true;
        bool CanShowAdAtResumeBtn = true;
        bool CanShowAppOpen = true;

        void Fields(engine::FieldVisitor& v);
        std::string ToJson() const;
        // nullopt when text is not such a document (see RecordJson.hpp).
        static std::optional<CheckBools> FromJson(std::string_view text, std::string* fault = nullptr);

        bool operator==(const CheckBools&) const = default;
    };

    static constexpr std::string_view kIdDataKey = "all_Id_data";
    static constexpr std::string_view kBoolDataKey = "all_Bool_data";

    engine::Ref<AdsManager> adManager;
    CheckBools BoolData;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;

    // Starts a fetch that always asks the server; FetchComplete runs on the main
    // thread when it ends. Callers may ignore the task.
    sdk::FetchTask CheckRemoteConfigValues();
    void FetchComplete(const sdk::FetchTask& fetchTask);

    // "## " and the text, as a plain line.
    void LogPrefixed(std::string_view log); // known as ELogs

private:
    sdk::RemoteConfig* Sdk() const;
    void ApplyRemoteValues(const sdk::FetchInfo& info);
};

} // namespace game
