/*
 * Checks how fetched remote values replace the ad unit ids held by the ads manager and the
 * switches held by the remote config component. RemoteWorld serves chosen values through the
 * desktop remote config, loads a scene with both components, and lets a few frames pass so the
 * fetch begun on creation can finish. Units are handled before switches, and each document is
 * accepted or refused on its own. A refused one leaves the earlier record in place and logs one
 * error. The tests reach both records through the global links, which keep pointing at the first
 * instances when the scene is loaded again.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/services/AdsManager.hpp"
#include "game/services/RemoteConfigLoader.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/services/ServiceWorld.hpp"

using game::AdsManager;
using game::IdInfo;
using game::RemoteConfigLoader;
using testing_support::ServiceWorld;
using Bools = game::RemoteConfigLoader::CheckBools;
using Lines = std::vector<std::string>;

namespace {

// Compared as text with the printed record, so the member order and the lack of spaces must match
// what ToJson writes.
constexpr const char* kProdIdsJson =
    R"({"BannerAdId":"prod/banner","BigBannerId":"prod/big",)"
    R"("InterstitialAdId":"prod/inter","_AppOpenAdId":"prod/open",)"
    R"("_RewardedAdId":"prod/rewarded","_RewardedInterAdId":"prod/rewarded-inter"})";

// Every unit differs from its authored counterpart, so a single value is enough to tell which
// record is in force. This text, too, is compared directly with ToJson.
constexpr const char* kRemoteIdsJson =
    R"({"BannerAdId":"remote/banner","BigBannerId":"remote/big","InterstitialAdId":"remote/inter",)"
    R"("_AppOpenAdId":"remote/open","_RewardedAdId":"remote/rewarded","_RewardedInterAdId":"remote/ri"})";

// Names two of the seven switches on purpose, so the tests can see what happens to those left out.
constexpr const char* kRemoteBoolsJson = R"({"CanShowAdAtPlayBtn":false,"CanShowAdAtPauseBtn":true})";

// CanShowAppOpen is the one switch authored here, as false, which lets a test tell the authored
// switches from a default record. The adManager field refers to the other object by its name.
std::string Scene(bool testAds = false) {
    return std::string(R"({"objects": [
        {"name": "Ads", "components": [{"type": "AdsManager", "showTestAds": )") +
           (testAds ? "true" : "false") + R"(, "AllIdsData": )" + kProdIdsJson + R"(}]},
        {"name": "Remote", "components": [{"type": "RemoteConfigScript", "adManager": "Ads",
            "BoolData": {"CanShowAppOpen": false}}]}]})";
}

using Values = std::map<std::string, std::string, std::less<>>;

struct RemoteWorld {
    std::unique_ptr<ServiceWorld> world;
    // Passing nullopt leaves the served values as the behaviour options define them, whereas an
    // empty map would serve no keys. The tweak is applied last and so can override the latency and
    // the values.
    explicit RemoteWorld(std::optional<Values> values = Values{{"all_Id_data", kRemoteIdsJson},
                                                               {"all_Bool_data", kRemoteBoolsJson}},
                         bool testAds = false, std::function<void(sdk::SdkBehaviour&)> tweak = {}) {
        testing_support::ServiceWorldOptions o;
        o.behaviour.remoteConfig.latency = 1;
        if (values) o.behaviour.remoteConfig.values = *values;
        if (tweak) tweak(o.behaviour);
        world = std::make_unique<ServiceWorld>(o);
        // Must come before the scene is loaded, so that the ads side finds consent already given.
        world->Services().GetDesktopConsent().Remember(sdk::ConsentAnswer::Accept); // ads may go at once
        world->Load(Scene(testAds));
    }
    IdInfo& Ids() { return game::links::Ads->AllIdsData; }
    Bools& Switches() { return game::links::RemoteConfig->BoolData; }
};

// The authored units as a record, for comparison after a refused fetch. The dereference relies on
// the constant being a complete document.
IdInfo ProdIds() {
    return *IdInfo::FromJson(kProdIdsJson);
}

} // namespace

TEST(RemoteConfigLoader, OnCreationPrintsBothRecordsAndStartsAFetch) {
    RemoteWorld w;
    // No frame has run yet, so these lines come from creation itself. The six switches the scene
    // leaves out print as true, their default.
    EXPECT_EQ(
        w.world->TakeLines(),
        (Lines{std::string("json:") + kProdIdsJson,
               "json:{\"CanShowAdAtPlayBtn\":true,\"CanShowAdAtPauseBtn\":true,\"CanShowAdAtNextBtn\":true,"
               "\"CanShowAdAtRestartBtn\":true,\"CanShowAdAtHomeBtn\":true,\"CanShowAdAtResumeBtn\":true,"
               "\"CanShowAppOpen\":false}",
               "## Fetching data..."}));
    EXPECT_EQ(w.world->Services().GetDesktopRemoteConfig().FetchCount(), 1);
    ASSERT_NE(game::links::RemoteConfig, nullptr);
    EXPECT_EQ(game::links::RemoteConfig->Object().GetScene(), &w.world->E().PersistentScene());
}

TEST(RemoteConfigLoader, AnAppliedFetchReplacesTheUnitsAndThenTheSwitches) {
    RemoteWorld w;
    // With a latency of 1, two frames are enough for the fetch to finish and be applied.
    w.world->Run(2);
    EXPECT_TRUE(
        w.world->Logged("Remote data loaded and ready for use. Last fetch time 2025-01-01 00:00:00."));
    EXPECT_EQ(w.Ids().ToJson(), kRemoteIdsJson);
    w.world->Run(5);
    game::links::Ads->RequestBanner();
    // Checks the effect as well as the stored record: the latest load request must carry the
    // fetched unit.
    EXPECT_EQ(w.world->Ads().Loads().back().unitId, "remote/banner");

    // Replaced whole: what the document leaves out takes the record's defaults.
    Bools expected;
    // Play is the one switch to differ from the defaults: the document sets Pause to true, which
    // is its default anyway, and the authored false of CanShowAppOpen is not carried over.
    expected.CanShowAdAtPlayBtn = false;
    EXPECT_EQ(w.Switches(), expected);
}

TEST(RemoteConfigLoader, AUnitDocumentWithAMemberMissingOrNotATextIsRefusedWholeNamingIt) {
    // The whole document but for one member, or with one member replaced.
    auto without = [](const char* name, const char* value = nullptr) {
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(kRemoteIdsJson);
        if (value)
            j[name] = nlohmann::ordered_json::parse(value);
        else
            j.erase(name);
        return j.dump();
    };
    struct Case {
        std::string document;
        std::string member;
    };
    // The first document lacks five members, yet the error names BigBannerId alone, the first one
    // missing in record order; the unknown member Extra is not reported.
    const Case cases[] = {
        {R"({"BannerAdId":"remote/banner","Extra":"ignored"})", "BigBannerId is missing"},
        {without("_RewardedInterAdId"), "_RewardedInterAdId is missing"},
        {without("InterstitialAdId", R"("")"), "InterstitialAdId is not a non-empty text"},
        {without("_AppOpenAdId", "5"), "_AppOpenAdId is not a non-empty text"},
        {without("BannerAdId", "null"), "BannerAdId is not a non-empty text"},
    };
    for (const Case& c : cases) {
        // The switches get an empty but valid document, so they should still be applied although
        // the units are refused.
        RemoteWorld w(Values{{"all_Id_data", c.document}, {"all_Bool_data", "{}"}});
        w.world->Run(3);
        const std::string line =
            "Remote value all_Id_data is refused: member " + c.member + "; the previous record stays.";
        EXPECT_EQ(w.world->Count(line), 1u) << c.document;
        EXPECT_TRUE(w.world->IsError(line)) << c.document;
        // The valid BannerAdId of the first case must not slip through: a refused document changes
        // no unit at all.
        EXPECT_EQ(w.Ids(), ProdIds()) << c.document;
        // The switches' document may leave members out: they take their defaults.
        EXPECT_EQ(w.Switches(), Bools{}) << c.document;
    }
}

TEST(RemoteConfigLoader, AValueThatIsNoDocumentKeepsThePreviousRecordWithOneErrorLine) {
    const std::string empty = "Remote value all_Id_data is missing or empty; the previous record stays.";
    const std::string invalid =
        "Remote value all_Id_data is not a valid document; the previous record stays.";
    struct Case {
        std::optional<std::string> value; // nullopt: the key is not served
        std::string error;
    };
    // The last two values parse as JSON but are not objects, so they count as invalid just like
    // broken text. A key that is not served and one served empty share the other message.
    for (const Case& c : {Case{std::nullopt, empty}, Case{"", empty}, Case{"{not json", invalid},
                          Case{"[1, 2]", invalid}, Case{"null", invalid}}) {
        Values values{{"all_Bool_data", kRemoteBoolsJson}};
        if (c.value) values["all_Id_data"] = *c.value;
        RemoteWorld w(values);
        w.world->Run(3);
        EXPECT_EQ(w.Ids(), ProdIds()) << c.error;
        EXPECT_EQ(w.world->Count(c.error), 1u) << (c.value ? *c.value : "missing");
        EXPECT_TRUE(w.world->IsError(c.error));
        EXPECT_FALSE(w.Switches().CanShowAdAtPlayBtn); // the switches still apply
    }
}

TEST(RemoteConfigLoader, TheUnitsApplyBeforeTheSwitches) {
    // Both documents are cut off after the opening brace, so each logs an error, and the order of
    // the two errors reveals the order of handling.
    RemoteWorld w(Values{{"all_Id_data", "{"}, {"all_Bool_data", "{"}});
    w.world->Run(3);
    Lines errors;
    for (const auto& l : w.world->E().GetLog().Lines())
        if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
    EXPECT_EQ(errors,
              (Lines{"Remote value all_Id_data is not a valid document; the previous record stays.",
                     "Remote value all_Bool_data is not a valid document; the previous record stays."}));
    // Since the switches' document was refused as well, the authored false has to survive instead
    // of going back to the default.
    Bools authored;
    authored.CanShowAppOpen = false;
    EXPECT_EQ(w.Switches(), authored);
}

TEST(RemoteConfigLoader, WithTestAdsTheRemoteRecordIsStoredButTheTestUnitsServe) {
    // The final argument turns on showTestAds in the scene; the served documents are the usual
    // ones.
    RemoteWorld w(Values{{"all_Id_data", kRemoteIdsJson}, {"all_Bool_data", kRemoteBoolsJson}}, true);
    w.world->Run(10);
    EXPECT_EQ(w.Ids().ToJson(), kRemoteIdsJson);
    game::links::Ads->RequestBanner();
    // The stored record and the unit requested differ here: the banner load uses the SDK's test
    // unit although remote/banner is on record.
    EXPECT_EQ(w.world->Ads().Loads().back().unitId, sdk::DesktopAds::kTestBannerUnit);
}

TEST(RemoteConfigLoader, AFailedFetchAppliesNothing) {
    // Fails in two ways, once in the fetch itself and once because there is no network. Both must
    // end in the same error line and leave the units alone.
    for (auto tweak :
         {std::function<void(sdk::SdkBehaviour&)>(
              [](sdk::SdkBehaviour& b) { b.remoteConfig.fetchSucceeds = false; }),
          std::function<void(sdk::SdkBehaviour&)>([](sdk::SdkBehaviour& b) { b.network = false; })}) {
        RemoteWorld w(std::nullopt, false, tweak);
        w.world->Run(5);
        EXPECT_TRUE(w.world->IsError("FetchComplete was unsuccessful\nLastFetchStatus: Failure"));
        EXPECT_FALSE(
            w.world->Logged("Remote data loaded and ready for use. Last fetch time 2025-01-01 00:00:00."));
        EXPECT_EQ(w.Ids(), ProdIds());
    }
}

TEST(RemoteConfigLoader, AnUnfinishedFetchIsRefused) {
    RemoteWorld w;
    w.world->TakeLines();
    // A default-built task stands for a fetch still in progress. It is handed over before a frame
    // has run, so the real fetch cannot have changed the units yet.
    game::links::RemoteConfig->FetchComplete(sdk::FetchTask{});
    EXPECT_TRUE(w.world->IsError("Retrieval hasn't finished."));
    EXPECT_EQ(w.world->TakeLines(), Lines{"Retrieval hasn't finished."});
    EXPECT_EQ(w.Ids(), ProdIds());
}

TEST(RemoteConfigLoader, ASecondComponentRemovesItselfYetItsFetchLandsOnTheSurvivors) {
    RemoteWorld w;
    w.world->Run(3);
    RemoteConfigLoader* first = game::links::RemoteConfig;
    AdsManager* manager = game::links::Ads;
    // Spoils both surviving records after the first fetch has been applied. If the remote values
    // are back at the end, the second component's fetch must have put them there.
    manager->AllIdsData.BannerAdId = "stale";
    first->BoolData = Bools{};
    w.world->TakeLines();

    w.world->Load(Scene()); // the launch scene again: a second manager and component
    auto roots = w.world->E().ActiveScene().Roots();
    // The first pair lives in the persistent scene, so the active scene holds just the two new
    // objects, in the order the scene text lists them; index 1 is the remote one.
    ASSERT_EQ(roots.size(), 2u);
    auto* second = roots[1]->GetComponent<RemoteConfigLoader>();
    ASSERT_NE(second, nullptr);
    Lines lines = w.world->TakeLines();
    ASSERT_EQ(lines.size(), 3u);
    // The new component prints the freshly authored units, not the record with the stale banner,
    // so at this point it is reading the second manager.
    EXPECT_EQ(lines[0], std::string("json:") + kProdIdsJson);
    EXPECT_EQ(lines[2], "## Fetching data...");
    // Being a duplicate does not stop the second component from fetching: the count goes from 1 to
    // 2.
    EXPECT_EQ(w.world->Services().GetDesktopRemoteConfig().FetchCount(), 2);

    engine::Ref<RemoteConfigLoader> secondRef = second; // freed at the end of the frame it goes in
    w.world->Run(3);
    EXPECT_EQ(secondRef.Get(), nullptr);
    EXPECT_EQ(game::links::RemoteConfig, first);
    EXPECT_EQ(game::links::Ads, manager);
    // The duplicate is gone by now, yet its fetch has restored the banner in the first manager and
    // the Play switch in the first component.
    EXPECT_EQ(manager->AllIdsData.ToJson(), kRemoteIdsJson);
    EXPECT_FALSE(first->BoolData.CanShowAdAtPlayBtn);
}
