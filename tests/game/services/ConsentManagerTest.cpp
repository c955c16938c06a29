#include <gtest/gtest.h>

#include <regex>

#include "game/services/ConsentManager.hpp"
#include "tests/game/services/ServiceWorld.hpp"

using sdk::ConsentAnswer;
using sdk::ConsentStatus;
using testing_support::ServiceWorld;
using testing_support::ServiceWorldOptions;

namespace {

constexpr const char* kConsentScene =
    R"({"objects": [{"name": "Consent", "components": [{"type": "GDPRScript"}]}]})";

// The tweak runs after the short latency is set, so a test can override any consent setting, and
// before the world is built from those options.
struct ConsentWorld {
    std::unique_ptr<ServiceWorld> world;
    explicit ConsentWorld(std::function<void(sdk::ConsentBehaviour&)> tweak = {}) {
        ServiceWorldOptions o;
        o.behaviour.consent.latency = 1;
        if (tweak) tweak(o.behaviour.consent);
        world = std::make_unique<ServiceWorld>(o);
        world->Load(kConsentScene);
    }
    sdk::DesktopConsent& Sdk() { return world->Services().GetDesktopConsent(); }
    size_t Errors() {
        size_t n = 0;
        // The comparison adds 0 or 1 for each line, which counts the error lines.
        for (const auto& l : world->E().GetLog().Lines()) n += l.level == engine::LogLevel::Error;
        return n;
    }
};

} // namespace

TEST(ConsentManager, AsksOnceOnItsFirstFrameWithTheDebugSettingsOnlyInATestBuild) {
    // A store build's request tells the SDK nothing of a test device or a debug geography.
    const sdk::ConsentRequestParameters store = game::ConsentManager::RequestParameters(false);
    EXPECT_FALSE(store.tagForUnderAgeOfConsent);
    EXPECT_EQ(store.debugSettings.geography, sdk::DebugGeography::Disabled);
    EXPECT_TRUE(store.debugSettings.testDeviceHashedIds.empty());

    ConsentWorld w;
    w.world->Run(1);
    const auto& request = w.Sdk().LastRequest();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->tagForUnderAgeOfConsent);
    // Which branch is checked depends on the build: outside a test build the request must match
    // the store parameters above, and the test ends here.
    if (!game::ConsentManager::kTestBuild) {
        EXPECT_EQ(request->debugSettings.geography, sdk::DebugGeography::Disabled);
        EXPECT_TRUE(request->debugSettings.testDeviceHashedIds.empty());
        return;
    }
    EXPECT_EQ(request->debugSettings.geography, sdk::DebugGeography::Eea);
    ASSERT_EQ(request->debugSettings.testDeviceHashedIds.size(), 1u);
    // regex_match has to cover the whole string, so the id must be exactly 32 uppercase
    // hexadecimal digits.
    EXPECT_TRUE(std::regex_match(request->debugSettings.testDeviceHashedIds[0], std::regex("[0-9A-F]{32}")));
}

TEST(ConsentManager, TheFormIsShownOnlyWhileConsentIsRequired) {
    for (ConsentStatus status :
         {ConsentStatus::NotRequired, ConsentStatus::Obtained, ConsentStatus::Unknown}) {
        ConsentWorld w([&](sdk::ConsentBehaviour& b) { b.status = status; });
        // Ten frames at a latency of 1 leave ample time for a form to appear if one were wrongly
        // requested.
        w.world->Run(10);
        EXPECT_FALSE(w.Sdk().DialogOpen()) << sdk::ConsentStatusName(status);
        EXPECT_EQ(w.Errors(), 0u);
    }
}

TEST(ConsentManager, WithNoFormAvailableNothingIsLoaded) {
    // A load would fail with "No consent form is available." and write it.
    ConsentWorld w([](sdk::ConsentBehaviour& b) {
        b.status = ConsentStatus::Required;
        b.formAvailable = false;
    });
    w.world->Run(10);
    EXPECT_FALSE(w.Sdk().DialogOpen());
    EXPECT_EQ(w.Errors(), 0u);
}

TEST(ConsentManager, ADismissedFormIsShownAgainUntilConsentIsGiven) {
    ConsentWorld w([](sdk::ConsentBehaviour& b) { b.status = ConsentStatus::Required; });
    w.world->Run(3);
    ASSERT_TRUE(w.Sdk().DialogOpen());
    // Two rounds show that the form returns after a repeated dismissal, not just after the first
    // one. The dialog closes at once on the answer and needs a few frames to be loaded and shown
    // again.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w.Sdk().AnswerDialog(ConsentAnswer::Dismiss));
        EXPECT_FALSE(w.Sdk().DialogOpen());
        w.world->Run(3);
        EXPECT_TRUE(w.Sdk().DialogOpen()) << "after dismissal " << i + 1;
    }
    ASSERT_TRUE(w.Sdk().AnswerDialog(ConsentAnswer::Accept));
    w.world->Run(10);
    EXPECT_FALSE(w.Sdk().DialogOpen());
    EXPECT_EQ(w.Errors(), 0u);
}

TEST(ConsentManager, AnErrorAtAnyStepIsOneLineAndEndsTheFlow) {
    struct Case {
        std::function<void(sdk::ConsentBehaviour&)> fail;
        std::string line;
    };
    const Case cases[] = {
        {[](sdk::ConsentBehaviour& b) {
             b.updateError = sdk::Error{7, "Update failed."};
         },
         "Code: 7, Message: Update failed."},
        {[](sdk::ConsentBehaviour& b) {
             b.loadError = sdk::Error{8, "Load failed."};
         },
         "Code: 8, Message: Load failed."},
        {[](sdk::ConsentBehaviour& b) {
             b.showError = sdk::Error{9, "Show failed."};
         },
         "Code: 9, Message: Show failed."},
    };
    for (const Case& c : cases) {
        ConsentWorld w([&](sdk::ConsentBehaviour& b) {
            // Consent is required in each case, otherwise the flow would stop before the load and
            // show steps and their errors could not occur.
            b.status = ConsentStatus::Required;
            c.fail(b);
        });
        w.world->Run(20);
        EXPECT_TRUE(w.world->IsError(c.line)) << c.line;
        // One error after 20 frames also proves that the failed step is not retried, since a retry
        // would log its line again.
        EXPECT_EQ(w.Errors(), 1u) << c.line;
        EXPECT_FALSE(w.Sdk().DialogOpen());
    }
    ConsentWorld offline;
    // Going offline after the scene has loaded is still in time, because the request is made on
    // the first frame.
    offline.world->Services().GetNetwork().SetOnline(false);
    offline.world->Run(5);
    EXPECT_TRUE(offline.world->IsError("Code: 2, Message: Network error."));
}
