/*
 * Checks how JSON text becomes an SdkBehaviour: the defaults when members are left out, the value
 * each setting takes from a file, and the wording of errors. ParseBehaviour works on text plus a
 * name for its messages, while LoadBehaviour takes a path and reads the file. Both report trouble
 * by throwing BehaviourError, and ErrorOf turns that into a string so that tables of bad inputs
 * can be compared. Wrong members are located by a JSON pointer, broken syntax by line and column.
 * The tests share no state and can run in any order.
 */
#include "sdk/desktop/SdkBehaviour.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace sdk {
namespace {

namespace fs = std::filesystem;

// The message of the BehaviourError that parsing text throws, or "" when none.
std::string ErrorOf(std::string_view text) {
    // Only BehaviourError is turned into text. An exception of another type leaves the helper and
    // fails the test, so the tables also check the type thrown.
    try {
        // The second argument is the name the messages begin with.
        ParseBehaviour(text, "behaviour.json");
    } catch (const BehaviourError& e) {
        return e.what();
    }
    // No expected message is empty, so a bad text that parses without an error fails its row.
    return "";
}

// Fixes the defaults that a behaviour file relies on when it names just the members it changes.
TEST(SdkBehaviourTest, AnEmptyDocumentIsOnlineWithEveryFormatFilling) {
    const SdkBehaviour b = ParseBehaviour("{}", "behaviour.json");
    EXPECT_TRUE(b.network);
    for (AdFormat f : {AdFormat::Banner, AdFormat::BigBanner, AdFormat::Interstitial, AdFormat::AppOpen,
                       AdFormat::Rewarded}) {
        // Names the format in a failure, since the expectations in the loop read the same for all
        // five.
        SCOPED_TRACE(AdFormatName(f));
        EXPECT_EQ(b.ads.For(f).load, AdLoadResult::Fill);
        EXPECT_FALSE(b.ads.For(f).showFails);
        EXPECT_GT(b.ads.For(f).latency, 0);
    }
    // Checked outside the loop because only the rewarded format has a reward to skip.
    EXPECT_FALSE(b.ads.rewarded.rewardSkipped);
    EXPECT_EQ(b.analytics.dependencies, DependencyStatus::Available);
    EXPECT_FALSE(b.analytics.checkThrows);
    EXPECT_TRUE(b.remoteConfig.fetchSucceeds);
    EXPECT_EQ(b.remoteConfig.values, DefaultRemoteValues());
    EXPECT_EQ(b.consent.status, ConsentStatus::NotRequired);
    EXPECT_EQ(b.consent.answers, std::vector<ConsentAnswer>{ConsentAnswer::Accept});
    // The three errors are optional values, and an empty one means that the step does not fail.
    EXPECT_FALSE(b.consent.updateError || b.consent.loadError || b.consent.showError);
}

// Gives most settings a value other than their default, so a member that is parsed but not stored
// shows up below. It goes through a real file to cover LoadBehaviour as well.
TEST(SdkBehaviourTest, AFileSetsEveryFailurePath) {
    // The process id keeps test processes running at the same time from writing to one another's
    // file in the shared temporary folder.
    const fs::path path =
        fs::temp_directory_path() / ("snakedash_sdk_behaviour_" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << R"({
        "network": false,
        "ads": {
            "initLatency": 0,
            "banner": {"load": "fail", "loadError": {"code": 3, "message": "No fill."}, "latency": 1},
            "bigBanner": {"load": "fail", "loadError": {"message": "Only the message."}},
            "interstitial": {"load": "empty", "show": "fail", "showError": {"code": 9, "message": "Boom."}},
            "appOpen": {"duration": 0},
            "rewarded": {"reward": "skipped", "duration": 42, "latency": 7}
        },
        "analytics": {"dependencies": "unavailableMissing", "latency": 5},
        "remoteConfig": {"fetch": "failure", "latency": 8, "values": {"all_Id_data": "{broken"}},
        "consent": {"status": "required", "formAvailable": false, "latency": 4, "answers": ["dismiss", "reject"],
                    "updateError": {"code": 1, "message": "Update failed."}, "loadError": {}, "showError": {"code": 6}}
    })";
    // The stream above was a temporary and is already closed, so the whole text is on disk here.
    // The file goes before the checks, and a failed expectation leaves nothing behind.
    const SdkBehaviour b = LoadBehaviour(path);
    fs::remove(path);

    EXPECT_FALSE(b.network);
    EXPECT_EQ(b.ads.initLatency, 0);
    EXPECT_EQ(b.ads.banner.load, AdLoadResult::Fail);
    EXPECT_EQ(b.ads.banner.loadError, (Error{3, "No fill."}));
    EXPECT_EQ(b.ads.banner.latency, 1);
    EXPECT_EQ(b.ads.bigBanner.loadError, (Error{3, "Only the message."})) << "the code keeps its default";
    EXPECT_EQ(b.ads.interstitial.load, AdLoadResult::Empty);
    EXPECT_TRUE(b.ads.interstitial.showFails);
    EXPECT_EQ(b.ads.interstitial.showError, (Error{9, "Boom."}));
    EXPECT_EQ(b.ads.appOpen.duration, 0);
    // The file gives appOpen a duration and nothing else, so its other settings must still be the
    // defaults.
    EXPECT_FALSE(b.ads.appOpen.showFails);
    EXPECT_TRUE(b.ads.rewarded.rewardSkipped);
    EXPECT_EQ(b.ads.rewarded.duration, 42);
    EXPECT_EQ(b.ads.rewarded.latency, 7);
    EXPECT_EQ(b.analytics.dependencies, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(b.analytics.latency, 5);
    EXPECT_FALSE(b.remoteConfig.fetchSucceeds);
    EXPECT_EQ(b.remoteConfig.latency, 8);
    // The given values replace the default set instead of being merged into it. "{broken" is kept
    // as it stands: a value is plain text here and need not be valid JSON itself.
    EXPECT_EQ(b.remoteConfig.values,
              (std::map<std::string, std::string, std::less<>>{{"all_Id_data", "{broken"}}))
        << "the file's values are the whole set served";
    EXPECT_EQ(b.consent.status, ConsentStatus::Required);
    EXPECT_FALSE(b.consent.formAvailable);
    EXPECT_EQ(b.consent.latency, 4);
    EXPECT_EQ(b.consent.answers, (std::vector<ConsentAnswer>{ConsentAnswer::Dismiss, ConsentAnswer::Reject}));
    EXPECT_EQ(b.consent.updateError, (Error{1, "Update failed."}));
    // An empty object is enough to switch the error on; leaving the member out is what means no
    // error.
    EXPECT_TRUE(b.consent.loadError);
    EXPECT_EQ(b.consent.showError->code, 6);
}

// "throw" is written in the same member as the dependency statuses but lands in a flag of its own.
TEST(SdkBehaviourTest, TheDependencyCheckCanBeMadeToThrow) {
    const SdkBehaviour b = ParseBehaviour(R"({"analytics": {"dependencies": "throw"}})", "behaviour.json");
    EXPECT_TRUE(b.analytics.checkThrows);
}

// Each row breaks one member, and the message must give the pointer to that member and what was
// expected there.
TEST(SdkBehaviourTest, AWrongMemberIsNamedByItsPointer) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Some rows sit on edges. 3000000000 is a whole number but exceeds 2147483647, the largest
    // 32-bit int, and 18446744073709551615 is the largest unsigned 64-bit value. In a pointer "~"
    // is written "~0" and "/" is written "~1", so the key "a/b~c" appears as /a~1b~0c. Members
    // belong to their format: duration is known for appOpen but unknown for banner. Array entries
    // are named by index from 0, and choices are case-sensitive, so "Required" is refused.
    const Case cases[] = {
        {R"({"ads": {"rewarded": {"latency": "3"}}})",
         "behaviour.json: /ads/rewarded/latency: expected a whole number of frames, 0 or more"},
        {R"({"ads": {"rewarded": {"latency": -1}}})",
         "behaviour.json: /ads/rewarded/latency: expected a whole number of frames, 0 or more"},
        {R"({"ads": {"appOpen": {"duration": 2.5}}})",
         "behaviour.json: /ads/appOpen/duration: expected a whole number of frames, 0 or more"},
        {R"({"ads": {"initLatency": 3000000000}})",
         "behaviour.json: /ads/initLatency: expected a whole number of frames, 0 or more"},
        {R"({"ads": {"rewarded": {"latncy": 3}}})", "behaviour.json: /ads/rewarded/latncy: unknown member"},
        {R"({"ads": {"banner": {"duration": 3}}})", "behaviour.json: /ads/banner/duration: unknown member"},
        {R"({"ads": {"interstitial": {"reward": "earned"}}})",
         "behaviour.json: /ads/interstitial/reward: unknown member"},
        {R"({"ads": {"bigBanner": {"load": "empty"}}})",
         R"(behaviour.json: /ads/bigBanner/load: expected one of "fill", "fail")"},
        {R"({"ads": {"rewarded": {"reward": true}}})",
         R"(behaviour.json: /ads/rewarded/reward: expected one of "earned", "skipped")"},
        {R"({"ads": {"video": {}}})", "behaviour.json: /ads/video: unknown member"},
        {R"({"ads": []})", "behaviour.json: /ads: expected an object"},
        {R"({"network": "on"})", "behaviour.json: /network: expected true or false"},
        {R"({"a/b~c": 1})", "behaviour.json: /a~1b~0c: unknown member"},
        {R"([true])", "behaviour.json: /: expected an object"},
        {R"({"ads": {"banner": {"loadError": {"code": "3"}}}})",
         "behaviour.json: /ads/banner/loadError/code: expected a whole number"},
        {R"({"ads": {"banner": {"loadError": {"code": 18446744073709551615}}}})",
         "behaviour.json: /ads/banner/loadError/code: expected a whole number"},
        {R"({"ads": {"banner": {"loadError": {"text": "x"}}}})",
         "behaviour.json: /ads/banner/loadError/text: unknown member"},
        {R"({"analytics": {"dependencies": "fine"}})",
         R"(behaviour.json: /analytics/dependencies: expected one of "available", "unavailableDisabled", )"
         R"("unavailableInvalid", "unavailableMissing", "unavailablePermission", "unavailableUpdateRequired", )"
         R"("unavailableUpdating", "unavailableOther", "throw")"},
        {R"({"remoteConfig": {"values": {"all_Id_data": {"BannerAdId": "x"}}}})",
         "behaviour.json: /remoteConfig/values/all_Id_data: expected a string"},
        {R"({"remoteConfig": {"values": "{}"}})",
         "behaviour.json: /remoteConfig/values: expected an object of texts"},
        {R"({"remoteConfig": {"fetch": "ok"}})",
         R"(behaviour.json: /remoteConfig/fetch: expected one of "success", "failure")"},
        {R"({"consent": {"answers": ["accept", "maybe"]}})",
         R"(behaviour.json: /consent/answers/1: expected one of "accept", "reject", "dismiss")"},
        {R"({"consent": {"answers": []}})",
         "behaviour.json: /consent/answers: expected a non-empty array of answers"},
        {R"({"consent": {"showError": null}})", "behaviour.json: /consent/showError: expected an object"},
        {R"({"consent": {"status": "Required"}})",
         R"(behaviour.json: /consent/status: expected one of "unknown", "required", "notRequired", "obtained")"},
    };
    // The whole message is compared, so changing its wording means changing this table.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

// Text that does not parse has no member to point at, so the message gives a position, with lines
// and columns counted from 1.
TEST(SdkBehaviourTest, TextThatIsNotJsonIsNamedByLineAndColumn) {
    struct Case {
        const char* text;
        const char* start;
    };
    // In the first row the third line has two spaces, "ads" in columns 3 to 7, then a colon, a
    // space and the brace in column 10, which puts the stray comma in column 11. In the second,
    // "tru" breaks at the closing brace, column 16. 1e999 is well-formed but too large for a
    // double, so its expected start leaves out "not valid JSON".
    const Case cases[] = {
        {"{\n  \"network\": true,\n  \"ads\": {,}\n}", "behaviour.json: line 3, column 11: not valid JSON: "},
        {"{\"network\": tru}", "behaviour.json: line 1, column 16: not valid JSON: "},
        {"", "behaviour.json: line 1, column 1: not valid JSON: "},
        {"{}\n{}", "behaviour.json: line 2, column 1: not valid JSON: "},
        // Found by fuzzing: the parser's range error has no position of its own.
        {"{\"ads\": {\"initLatency\":\n 1e999}}", "behaviour.json: line 2, column 2: "},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.text);
        // Just the start is compared, because the rest is the JSON parser's own wording.
        EXPECT_EQ(message.substr(0, std::string(c.start).size()), c.start) << message;
        EXPECT_GT(message.size(), std::string(c.start).size()) << "the parser's reason is kept";
    }
}

// The missing folder makes the open fail with the system's "No such file or directory", and the
// message must carry that reason after the full path.
TEST(SdkBehaviourTest, AFileThatCannotBeReadIsNamed) {
    const fs::path path = fs::temp_directory_path() / "snakedash_sdk_no_such_dir" / "behaviour.json";
    try {
        LoadBehaviour(path);
        // Reached only when LoadBehaviour returns, so a silent success cannot pass.
        FAIL() << "no error";
    } catch (const BehaviourError& e) {
        EXPECT_EQ(std::string(e.what()), path.string() + ": cannot be opened (No such file or directory)");
    }
}

} // namespace
} // namespace sdk
