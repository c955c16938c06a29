// The consent form before any ad, played from the splash to the first level's start
// screen with a behaviour file, the form answered by pressing its controls.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/RunCommand.hpp"
#include "tests/app/StartScreen.hpp"

using start_screen::StartScreen;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kRequired = R"({"consent": {"status": "required"}})";

sdk::DesktopAds& Ads(StartScreen& s) {
    return s.session.StandIns().GetDesktopAds();
}
sdk::DesktopConsent& Consent(StartScreen& s) {
    return s.session.StandIns().GetDesktopConsent();
}

// What the ad manager and its formats wrote, in order: its own "$$ " lines, the
// rewarded ad's plain ones and the ad events; banners aside, since where a banner
// falls among them depends on when the level asked for it.
Lines AdLines(StartScreen& s) {
    Lines out;
    for (const auto& l : s.E().GetLog().Lines()) {
        const std::string& t = l.text;
        // rfind with position 0 is a prefix test. The missing first letter in "ewarded ad" lets
        // both "Rewarded ad" and "rewarded ad" match, wherever they stand in the line.
        const bool ad = t.rfind("$$ ", 0) == 0 || t.find("ewarded ad") != std::string::npos ||
                        t.rfind("## Interstitial_", 0) == 0 || t.rfind("## AppOpen_", 0) == 0;
        if (ad && t.find("Banner") == std::string::npos) out.push_back(t);
    }
    return out;
}

// Counts the analytics events recorded in this launch's data whose name contains _Requested,
// whatever the ad format.
long Requested(StartScreen& s) {
    const auto names = snake_test::AnalyticsNames(s.data);
    return std::count_if(names.begin(), names.end(),
                         [](const std::string& n) { return n.find("_Requested") != std::string::npos; });
}

// Steps 60 frames for each second with the finger up and the pointer left where it was, so time
// passes without a press: 20 seconds is 1200 frames.
void Seconds(StartScreen& s, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) s.Frame(false, s.pointer);
}

} // namespace

// Measures a launch that needs no consent first, then expects the launch that does to give the
// same ad lines, request count and banner unit once Accept is pressed. The expected values are
// copied out, as the first StartScreen is gone by then.
TEST(ConsentBeforeAds, RequiredNothingIsAskedOfTheAdsUntilTheAnswerThenTheSetUpRunsAsWhenNotRequired) {
    Lines setUp;
    long requested = 0;
    std::string bannerUnit;
    {
        // The game's services are one per process: the run without consent needed goes first.
        StartScreen free;
        Seconds(free, 1);
        setUp = AdLines(free);
        requested = Requested(free);
        ASSERT_EQ(Ads(free).VisibleBanners().size(), 1u);
        bannerUnit = Ads(free).VisibleBanners()[0].unitId;
    }
    // With an empty baseline, the comparison after Accept would pass even if no ad were ever set
    // up.
    ASSERT_FALSE(setUp.empty());
    ASSERT_EQ(setUp.front(), "$$ Admob Initialized");

    StartScreen s(kRequired);
    ASSERT_EQ(s.E().GetScenes().ActiveName(), "Level1");
    ASSERT_TRUE(Consent(s).DialogOpen());
    // "Not now": the form comes back, and still nothing is asked.
    s.Press(s.OnOverlay("Not now"));
    Seconds(s, 1);
    // One showing at launch and one more after "Not now".
    EXPECT_EQ(Consent(s).Showings(), 2u);
    ASSERT_TRUE(Consent(s).DialogOpen());
    EXPECT_TRUE(Ads(s).Loads().empty());
    EXPECT_EQ(Requested(s), 0);
    EXPECT_EQ(AdLines(s), Lines{});
    EXPECT_TRUE(Ads(s).VisibleBanners().empty()) << "the level's banner waits";

    s.Press(s.OnOverlay("Accept"));
    Seconds(s, 1);
    EXPECT_EQ(AdLines(s), setUp);
    EXPECT_EQ(Requested(s), requested);
    ASSERT_EQ(Ads(s).VisibleBanners().size(), 1u) << "the banner the level asked for";
    EXPECT_EQ(Ads(s).VisibleBanners()[0].unitId, bannerUnit);
    EXPECT_FALSE(Consent(s).DialogOpen());
}

// Twenty seconds are played so that a late or repeated request would show up too. The form is not
// shown in either case, so no answer can come from it.
TEST(ConsentBeforeAds, WithTheUpdateFailingAndNothingStoredNoAdIsAskedThatLaunch) {
    for (const char* sdk :
         {R"({"consent": {"status": "required", "updateError": {"code": 1}}})", R"({"network": false})"}) {
        StartScreen s(sdk);
        Seconds(s, 20);
        EXPECT_TRUE(Ads(s).Loads().empty()) << sdk;
        EXPECT_EQ(AdLines(s), Lines{}) << sdk;
        EXPECT_EQ(Consent(s).Showings(), 0u) << sdk;
    }
}

TEST(ConsentBeforeAds, AnAnswerIsKeptSoTheNextLaunchLoadsAdsAtOnceWithoutTheForm) {
    // Declared outside the block so that the folder outlives the first launch and the second finds
    // the answer in it.
    const snake_test::TempFolder folder("consent-kept");
    {
        StartScreen first(kRequired, folder.Path());
        ASSERT_TRUE(Consent(first).DialogOpen());
        first.Press(first.OnOverlay("Reject"));
        Seconds(first, 1);
        // Reject is an answer as well: ads are loaded after it, just as after Accept.
        EXPECT_FALSE(Ads(first).Loads().empty());
    }
    // Even with the update failing this time, the kept answer lets the ads go from the first frame.
    StartScreen next(R"({"consent": {"status": "required", "updateError": {"code": 1}}})", folder.Path());
    EXPECT_EQ(Consent(next).Showings(), 0u);
    EXPECT_TRUE(Consent(next).CanRequestAds());
    const Lines lines = AdLines(next);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "$$ Admob Initialized");
    EXPECT_EQ(Ads(next).VisibleBanners().size(), 1u);
}

TEST(ConsentBeforeAds, AKeptAnswerThatCannotBeReadIsNamedAndTheFormAsksAgain) {
    struct Case {
        const char* name;
        // Puts something at the path of consent.json before the launch. It returns void because
        // ASSERT_EQ can be used only in a function that does.
        std::function<void(const std::string&)> make;
        const char* said;
    };
    // The first row is JSON cut off inside a string. The second is a named pipe, where a plain
    // open for reading would block until a writer came, so a launch that tried it would hang.
    const Case cases[] = {
        {"damaged", [](const std::string& at) { std::ofstream(at) << "{\"answer\": \"mayb"; },
         "not a stored answer (expected {\"answer\": \"accept\"} or \"reject\"); asking again"},
        // Nobody writes into it: reading it must neither wait nor take it for an answer.
        {"fifo", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         "is a FIFO, not a stored answer; asking again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const snake_test::TempFolder folder(std::string("consent-") + c.name);
        std::filesystem::create_directories(folder.Path());
        c.make(folder.Path() + "/consent.json");
        StartScreen s(kRequired, folder.Path());
        EXPECT_TRUE(Consent(s).DialogOpen());
        EXPECT_TRUE(Ads(s).Loads().empty());
        EXPECT_TRUE(s.E().GetLog().Contains("consent: " + folder.Path() + "/consent.json: " + c.said));
    }
}

TEST(ConsentBeforeAds, TheAutopilotAnswersEachShowingAsTheBehaviourFileSays) {
    struct Case {
        const char* answers;
        const char* run;
        const char* kept; // consent.json afterwards; nullptr: none
    };
    // In the first row the form is put off twice and the third showing stores the rejection, after
    // which a level is won. In the second the one scripted answer is a dismissal, so 600 frames
    // later nothing is stored and no ad has been asked for.
    const Case cases[] = {
        {R"(["dismiss", "dismiss", "reject"])", "--levels 1", "{\"answer\":\"reject\"}\n"},
        {R"(["dismiss"])", "--frames 600", nullptr},
    };
    for (const Case& c : cases) {
        const snake_test::TempFolder folder("consent-autopilot");
        const std::string sdk = folder.Path() + "/sdk.json";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the command below reads it.
        std::ofstream(sdk) << R"({"consent": {"status": "required", "answers": )" << c.answers << "}}";
        std::string out;
        const int status = testing_support::RunCommand(
            std::string(SNAKEDASH_EXE) + " --headless --autoplay --seed 7 " + c.run + " --data-dir " +
                folder.Path() + "/data --sdk " + sdk + " 2>&1",
            out);
        EXPECT_EQ(status, 0) << c.answers << "\n" << out;
        const std::filesystem::path kept = folder.Path() + "/data/consent.json";
        if (c.kept) {
            EXPECT_EQ(testing_support::ReadFile(kept), c.kept) << c.answers;
            EXPECT_NE(out.find("$$ Admob Initialized"), std::string::npos) << c.answers;
            EXPECT_NE(out.find("run: 1 levels won"), std::string::npos) << out;
        } else {
            EXPECT_FALSE(std::filesystem::exists(kept)) << c.answers;
            EXPECT_EQ(out.find("$$ "), std::string::npos) << "an ad asked for while the form was put off\n"
                                                          << out;
        }
    }
}
