// A headless game from the splash through two small level scenes and the
// loading scene, playing the screens as the player would: the win and the loss
// are reached as the snake reaches them, by showing the screen (and, for the win,
// setting the ground multiplier).
#include <gtest/gtest.h>

#include "app/Session.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/Links.hpp"
#include "tests/TempFolder.hpp"

namespace {

struct Game {
    app::Session session;

    explicit Game(const std::string& dataDir) : session(Options(dataDir)) { session.Start(); }
    ~Game() { game::ServiceStartup::isInitialized = false; }

    static app::RunOptions Options(const std::string& dataDir) {
        app::RunOptions o;
        o.engine.contentOverlay = std::string(SNAKEDASH_TEST_DATA) + "/progress";
        o.dataDir = dataDir;
        return o;
    }
    engine::Engine& E() { return session.GetEngine(); }
    std::string Active() { return E().GetScenes().ActiveName(); }
    int Stored(const char* key) {
        return engine::Settings(E()).HasKey(key) ? engine::Settings(E()).GetInt(key, 0) : -1;
    }
    bool RunUntil(const std::function<bool()>& done, int frames) {
        return session.Stepper().RunUntil(done, static_cast<uint64_t>(frames));
    }
    bool ReachScene(const std::string& name) {
        return RunUntil([&] { return Active() == name; }, 400);
    }
    void Seconds(float s) { session.Stepper().Run(static_cast<uint64_t>(s * 60)); }
    engine::SceneObject& Named(const std::string& path) {
        const size_t slash = path.find('/');
        engine::SceneObject* root = E().ActiveScene().FindByName(path.substr(0, slash));
        if (!root) throw std::runtime_error("no " + path);
        if (slash == std::string::npos) return *root;
        engine::Transform* t = root->GetTransform().Find(path.substr(slash + 1));
        if (!t) throw std::runtime_error("no " + path);
        return t->Object();
    }
    bool Press(const std::string& path) { return Named(path).GetComponent<engine::Button>()->Press(); }
    std::string Text(const std::string& path) { return Named(path).GetComponent<engine::TextWidget>()->text; }

    // The winning shot's part: the screen shows, then it gets the ground multiplier.
    void Win(int ground) {
        engine::SceneObject& panel = Named("Canvas/CompletedPanel");
        panel.SetActive(true);
        panel.GetComponent<game::CompletedPanelManager>()->groundMultiplier = ground;
    }
    // The loss's part: the failed screen shows.
    void Lose() { Named("Canvas/FailedPanel").SetActive(true); }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const auto& line : E().GetLog().Lines())
            if (line.level == engine::LogLevel::Error) out.push_back(line.text);
        return out;
    }
};

} // namespace

TEST(ProgressEndToEnd, ALossRetriesTheSameLevelAndWinsPayTheOfferOrFiveTimesItForAnAd) {
    const testing_support::TempFolder data("progress-e2e");
    Game g(data.Path());
    ASSERT_TRUE(g.ReachScene("ProgressLevel1"));
    EXPECT_EQ(g.Text("Canvas/MoneyLabel/Money"), "0");
    g.Seconds(0.5f);

    g.Lose();
    g.Seconds(0.6f);
    ASSERT_TRUE(g.Press("Canvas/FailedPanel/Content/RetryButton"));
    ASSERT_TRUE(g.ReachScene("2-Loading"));
    ASSERT_TRUE(g.ReachScene("ProgressLevel1"));
    for (const char* key : {"Level", "Current_Level", "Money"}) EXPECT_EQ(g.Stored(key), -1) << key;

    // Level 1: 50 from the scene's offer curve, income 0, ground multiplier 2; continue.
    g.Win(2);
    g.Seconds(2.1f);
    EXPECT_EQ(g.Text("Canvas/CompletedPanel/Title"), "Level 1\nCompleted!");
    EXPECT_EQ(g.Text("Canvas/CompletedPanel/Offer/OfferText"), "100");
    EXPECT_EQ(g.Stored("Current_Level"), 1);
    EXPECT_EQ(g.Stored("Level"), 2);
    ASSERT_TRUE(g.Press("Canvas/CompletedPanel/Content/ContinueButton"));
    ASSERT_TRUE(g.ReachScene("2-Loading"));
    EXPECT_EQ(g.Stored("Money"), 100);
    ASSERT_TRUE(g.ReachScene("ProgressLevel2"));
    EXPECT_EQ(g.Text("Canvas/MoneyLabel/Money"), "100");
    EXPECT_EQ(g.Stored("Level"), 2);
    EXPECT_EQ(g.Stored("Current_Level"), 1);

    // Level 2: 60 from the curve, ground multiplier 3, and the rewarded ad watched to the end.
    g.Win(3);
    g.Seconds(2.1f);
    EXPECT_EQ(g.Text("Canvas/CompletedPanel/Title"), "Level 2\nCompleted!");
    EXPECT_EQ(g.Text("Canvas/CompletedPanel/Offer/OfferText"), "180");
    ASSERT_TRUE(g.Press("Canvas/CompletedPanel/Content/MultiplierButton"));
    sdk::DesktopAds& ads = g.session.StandIns().GetDesktopAds();
    ASSERT_TRUE(g.RunUntil([&] { return ads.FullScreen() && ads.FullScreen()->rewardGranted; }, 600));
    EXPECT_TRUE(ads.Close());
    ASSERT_TRUE(g.ReachScene("2-Loading"));
    EXPECT_EQ(g.Stored("Money"), 100 + 900);
    EXPECT_EQ(g.Stored("Level"), 3);
    EXPECT_EQ(g.Stored("Current_Level"), 2);
    EXPECT_EQ(g.Errors(), std::vector<std::string>{});
}

TEST(ProgressEndToEnd, ClosedOnTheLevelCompleteScreenBothCountersHaveCountedTheWinAndNothingIsPaid) {
    const testing_support::TempFolder data("progress-closed"); // both games play in it
    {
        Game g(data.Path());
        ASSERT_TRUE(g.ReachScene("ProgressLevel1"));
        g.Win(2);
        g.Seconds(1.0f);
    } // the game is closed before any choice
    Game again(data.Path());
    EXPECT_EQ(again.Stored("Current_Level"), 1);
    EXPECT_EQ(again.Stored("Level"), 2);
    EXPECT_EQ(again.Stored("Money"), -1);
    ASSERT_TRUE(again.ReachScene("ProgressLevel2")); // the next level scene, from the advanced counter
    EXPECT_EQ(again.Text("Canvas/MoneyLabel/Money"), "0");
}

TEST(ProgressEndToEnd, ARewardedAdThatFailedToLoadComesBackAfterGrowingWaitsAndGetX5PaysOnceItFills) {
    const testing_support::TempFolder data("progress-retry");
    Game g(data.Path());
    sdk::DesktopAds& ads = g.session.StandIns().GetDesktopAds();
    // The network drops just as the set-up's loads go out: each fails.
    ASSERT_TRUE(g.RunUntil([&] { return !ads.Loads().empty(); }, 100));
    g.session.StandIns().GetNetwork().SetOnline(false);
    auto loadsOf = [&](sdk::AdFormat format) {
        return std::count_if(ads.Loads().begin(), ads.Loads().end(),
                             [&](const auto& l) { return l.format == format; });
    };
    std::vector<double> asked{g.E().GetTime().time};
    auto until = [&](double t) {
        while (g.E().GetTime().time < t) {
            g.session.Stepper().Step();
            if (loadsOf(sdk::AdFormat::Rewarded) > static_cast<long>(asked.size()))
                asked.push_back(g.E().GetTime().time);
        }
    };
    until(asked[0] + 4.9);
    EXPECT_EQ(asked.size(), 1u) << "none within the first seconds";
    until(asked[0] + 40);
    ASSERT_EQ(asked.size(), 4u);
    for (size_t i = 2; i < asked.size(); ++i)
        EXPECT_GT(asked[i] - asked[i - 1], asked[i - 1] - asked[i - 2]) << "the gaps grow";
    for (sdk::AdFormat f : {sdk::AdFormat::Interstitial, sdk::AdFormat::AppOpen})
        EXPECT_EQ(loadsOf(f), 4) << sdk::AdFormatName(f);
    const std::string offline =
        "Rewarded ad failed to load an ad with error : Code: 2, Message: Network error.";
    EXPECT_EQ(g.E().GetLog().Count(offline), 4u);

    // Back online, the next one fills, and the player's GET X5 shows it and pays five times the offer.
    g.session.StandIns().GetNetwork().SetOnline(true);
    until(asked[0] + 80);
    ASSERT_EQ(asked.size(), 5u);
    ASSERT_TRUE(g.E().GetLog().Contains(
        "Rewarded ad loaded with response : desktop stand-in, unit desktop-test/rewarded"));
    ASSERT_EQ(g.Active(), "ProgressLevel1");
    g.Win(2);
    g.Seconds(2.1f);
    const int offer = std::stoi(g.Text("Canvas/CompletedPanel/Offer/OfferText"));
    ASSERT_TRUE(g.Press("Canvas/CompletedPanel/Content/MultiplierButton"));
    ASSERT_TRUE(g.RunUntil([&] { return ads.FullScreen() && ads.FullScreen()->rewardGranted; }, 600));
    // Ads switched off while it shows, and the network gone: the reload at its close fails, and only
    // the rewarded ad, which ads off leaves on, comes back, again with growing waits.
    g.session.StandIns().GetNetwork().SetOnline(false);
    game::links::Ads->RemoveAds();
    const size_t loads = ads.Loads().size();
    EXPECT_TRUE(ads.Close());
    ASSERT_TRUE(g.ReachScene("2-Loading"));
    EXPECT_EQ(g.Stored("Money"), 5 * offer);
    g.Seconds(600);
    ASSERT_GT(ads.Loads().size(), loads + 2);
    for (size_t i = loads; i < ads.Loads().size(); ++i)
        EXPECT_EQ(ads.Loads()[i].format, sdk::AdFormat::Rewarded) << "load " << i;
    EXPECT_EQ(g.E().GetLog().Count(offline), 4u + (ads.Loads().size() - loads));
}
