#include <gtest/gtest.h>

#include <limits>

#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/MoneyImageMoving.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/progress/ProgressWorld.hpp"

using namespace progress_test;
using game::CompletedPanelManager;
using game::MoneyManager;

namespace {

constexpr int kMax = std::numeric_limits<int>::max();

struct Stored {
    int level = 3;
    int income = 20;
    int money = 100;
};

// A level scene's money label and level-complete screen, the screen's base reward
// a flat curve; won as the winning shot does it: shown, then given the multiplier.
struct PanelWorld {
    ProgressWorld w;

    explicit PanelWorld(float curve, Stored s = {}, ProgressWorldOptions o = {},
                        json overrides = json::object())
        : w(std::move(o)) {
        w.Settings().SetInt("Level", s.level);
        w.Settings().SetInt("Current_Level", s.level - 1);
        w.Settings().SetInt("Income", s.income);
        w.Settings().SetInt("Money", s.money);
        overrides["CompletedPanelManager.offerMoneyCurve"] = Line(static_cast<float>(s.level), curve, 0);
        w.Load({ServicesObject(true),
                MoneyObject(),
                {{"name", "Canvas"},
                 {"components", {{{"type", "Canvas"}}}},
                 {"children",
                  {{{"template", "CompletedPanel"},
                    {"name", "Panel"},
                    {"active", false},
                    {"overrides", overrides}}}}}});
        w.Step();
    }
    CompletedPanelManager& Panel() { return w.On<CompletedPanelManager>("Canvas/Panel"); }
    void Win(int ground) {
        w.Named("Canvas/Panel").SetActive(true);
        Panel().groundMultiplier = ground;
        w.Step(); // the screen's first frame
    }
    bool ButtonsUp() { return w.Named("Canvas/Panel/Content").ActiveInHierarchy(); }
    bool PressContinue() { return w.Press("Canvas/Panel/Content/ContinueButton"); }
    bool PressMultiplier() { return w.Press("Canvas/Panel/Content/MultiplierButton"); }
    bool Paying() { return w.Named("Canvas/Panel/MoneySpawner").ActiveSelf(); }
    int Balance() { return game::links::Money ? game::links::Money->tempMoney : w.Stored("Money"); }
    // Steps until "2-Loading" replaces the level; the balance seen last in the level.
    int PaidUntilLoading() {
        int last = Balance();
        EXPECT_TRUE(w.RunUntil(
            [&] {
                if (w.Active() == "2-Loading") return true;
                last = Balance();
                return false;
            },
            600));
        return last;
    }
};

} // namespace

struct OfferCase {
    const char* name;
    float curve;
    Stored stored;
    int ground;
    const char* offeringLine;
    int offer;
};

void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelCompleteOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(LevelCompleteOffer, CountsTheWinOnTheFirstFrameAndContinuePaysTheOfferOnce) {
    const OfferCase c = GetParam();
    PanelWorld p(c.curve, c.stored);
    p.Win(c.ground);
    ProgressWorld& w = p.w;

    // Both counters count the win before the player has done anything; the screen names the level won.
    EXPECT_EQ(w.Stored("Current_Level"), c.stored.level);
    EXPECT_EQ(w.Stored("Level"), c.stored.level + 1);
    EXPECT_EQ(w.Text("Canvas/Panel/Title"), "Level " + std::to_string(c.stored.level) + "\nCompleted!");
    EXPECT_EQ(w.Text("Canvas/Panel/Content/MultiplierButton/MultiplierText"), "GET X5");
    EXPECT_EQ(w.Text("Canvas/Panel/Balance/BalanceText"), std::to_string(c.stored.money));
    EXPECT_EQ(w.LogCount(c.offeringLine), 1u);
    EXPECT_EQ(p.Panel().offerMoneyAmount, c.offer);
    EXPECT_EQ(w.Text("Canvas/Panel/Offer/OfferText"), std::to_string(c.offer));
    EXPECT_EQ(w.Text("Canvas/Panel/Landed"), "LANDED IN X" + std::to_string(c.ground));

    // The buttons come up 2 s after the screen.
    w.RunSeconds(1.9f);
    EXPECT_FALSE(p.ButtonsUp());
    w.RunSeconds(0.15f);
    ASSERT_TRUE(p.ButtonsUp());

    ASSERT_TRUE(p.PressContinue());
    ASSERT_TRUE(p.PressContinue()); // the button works, the screen ignores a second choice
    EXPECT_EQ(w.LogCount("Money To Add Is: " + std::to_string(c.offer)), 1u);
    EXPECT_EQ(w.Stored("Level"), c.stored.level + 1);
    // Stored whole at the choice, before the first coin has counted it in.
    EXPECT_EQ(w.Stored("Money"), engine::SaturatingAdd(c.stored.money, c.offer));
    EXPECT_EQ(p.Balance(), c.stored.money);
    EXPECT_EQ(p.PaidUntilLoading(), engine::SaturatingAdd(c.stored.money, c.offer));
    EXPECT_EQ(w.Stored("Money"), engine::SaturatingAdd(c.stored.money, c.offer));
    EXPECT_EQ(w.Stored("Level"), c.stored.level + 1);
    EXPECT_EQ(w.Stored("Current_Level"), c.stored.level);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, LevelCompleteOffer,
    ::testing::Values(
        OfferCase{"WorkedExample", 50.7f, {3, 20, 100}, 4, "OFFERING MONEY: 70 * 4", 280},
        OfferCase{"FractionDropped", 99.99f, {1, 0, 0}, 1, "OFFERING MONEY: 99 * 1", 99},
        // Nothing to pay: the coins still fly and the next scene still loads.
        OfferCase{"Zero", 0.5f, {5, 0, 7}, 3, "OFFERING MONEY: 0 * 3", 0},
        OfferCase{"HeldAtTheLimit", 50.0f, {2, kMax - 10, 0}, 3, "OFFERING MONEY: 2147483647 * 3", kMax}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelCompleteReward, AnEarnedRewardPaysFiveTimesTheOfferWhateverTheButtonSays) {
    PanelWorld p(50.7f, {}, {}, {{"CompletedPanelManager.multiplierValue", 3}});
    ProgressWorld& w = p.w;
    game::ServiceStartup::isInitialized = true; // so the reward's events are counted
    p.Win(4);
    EXPECT_EQ(w.Text("Canvas/Panel/Content/MultiplierButton/MultiplierText"), "GET X3");
    w.RunSeconds(2.05f);
    ASSERT_TRUE(p.PressMultiplier());
    ASSERT_TRUE(w.RunUntil([&] { return w.Stored("Money") != 100; }, 10)); // the reward, stored at once
    EXPECT_EQ(w.Stored("Money"), 100 + 1400);
    EXPECT_EQ(w.Stored("Level"), 4);
    w.Run(30);
    EXPECT_FALSE(p.Paying()) << "the coins flew behind the ad";
    EXPECT_TRUE(w.Ads().Close());
    ASSERT_TRUE(w.RunUntil([&] { return p.Paying(); }, 2));
    p.PressContinue(); // after the reward: no second payout
    EXPECT_EQ(p.PaidUntilLoading(), 100 + 1400);
    EXPECT_EQ(w.Stored("Level"), 4);
    auto names = w.analytics.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "RV_Paisaa"), names.end());
}

TEST(LevelCompleteReward, ARewardEarnedAfterContinueNeitherPaysNorCountsTheLevelAgain) {
    ProgressWorldOptions o;
    o.behaviour.ads.rewarded.duration = 30;
    PanelWorld p(50.7f, {}, o);
    ProgressWorld& w = p.w;
    p.Win(4);
    w.RunSeconds(2.05f);
    ASSERT_TRUE(p.PressMultiplier());
    ASSERT_TRUE(p.PressContinue()); // while the ad plays
    ASSERT_TRUE(w.RunUntil([&] { return w.Ads().FullScreen() && w.Ads().FullScreen()->rewardGranted; }, 60));
    EXPECT_EQ(w.Stored("Level"), 4);
    EXPECT_EQ(p.PaidUntilLoading(), 100 + 280);
    EXPECT_EQ(w.Stored("Level"), 4);
}

TEST(LevelCompleteReward, WithNoAdReadyTheScreenWaitsAndContinueStillPaysThePlainOffer) {
    ProgressWorldOptions o;
    o.behaviour.ads.rewarded.load = sdk::AdLoadResult::Fail;
    PanelWorld p(50.7f, {}, o);
    ProgressWorld& w = p.w;
    p.Win(4);
    w.RunSeconds(2.05f);
    ASSERT_TRUE(p.PressMultiplier());
    w.Run(5);
    EXPECT_EQ(w.LogCount("Rewarded ad is not ready yet."), 1u);
    EXPECT_FALSE(p.Paying());
    EXPECT_EQ(w.Stored("Money"), 100);
    ASSERT_TRUE(p.PressContinue());
    EXPECT_EQ(p.PaidUntilLoading(), 100 + 280);
}

// ---- the coins ----

namespace {

struct CoinLayout {
    const char* name;
    // Start of each coin, in world units; the icon is at (0, 100, 0) and coins fly at 470 a second.
    std::vector<engine::Vec3> starts;
};

void PrintTo(const CoinLayout& c, std::ostream* os) {
    *os << c.name;
}

json CoinScene(const CoinLayout& layout) {
    json coins = json::array();
    for (size_t i = 0; i < layout.starts.size(); ++i) {
        const engine::Vec3 p = layout.starts[i];
        coins.push_back({{"name", "Coin" + std::to_string(i)},
                         {"position", {p.x, p.y, p.z}},
                         {"components",
                          {{{"type", "MoneyImageMoving"},
                            {"speed", 100},
                            {"distance", 0},
                            {"moneyTargetTransform", "Icon"}}}}});
    }
    return {ServicesObject(),
            MoneyObject(),
            {{"name", "Icon"}, {"position", {0, 100, 0}}},
            {{"name", "Panel"},
             {"components", {{{"type", "CompletedPanelManager"}, {"moneySpawnerUI", "Holder"}}}}},
            {{"name", "Holder"}, {"active", false}, {"children", coins}}};
}

std::vector<engine::Vec3> TenAt(engine::Vec3 p) {
    return std::vector<engine::Vec3>(10, p);
}

} // namespace

class CoinPayout : public ::testing::TestWithParam<CoinLayout> {};

TEST_P(CoinPayout, PaysExactlyTheAmountInElevenCallsAndLoadsAfterTheLastArrival) {
    ProgressWorld w;
    w.Load(CoinScene(GetParam()));
    w.Step();
    auto& panel = w.On<CompletedPanelManager>("Panel");
    panel.offerMoneyAmount = 1234;
    w.haptics.softImpacts = 0;
    panel.ClickedContinue();
    // The whole amount is stored at once; the coins only count the balance shown up to it.
    EXPECT_EQ(w.Stored("Money"), 1234);

    int lastPayFrame = 0, frame = 0, paid = 0, counts = 0;
    ASSERT_TRUE(w.RunUntil(
        [&] {
            if (w.Active() == "2-Loading") return true;
            ++frame;
            EXPECT_EQ(w.Stored("Money"), 1234) << "frame " << frame;
            if (game::links::Money->tempMoney != paid) {
                EXPECT_GT(game::links::Money->tempMoney, paid);
                EXPECT_EQ(w.Text("Money"), std::to_string(game::links::Money->tempMoney));
                paid = game::links::Money->tempMoney;
                lastPayFrame = frame;
                ++counts;
            }
            return false;
        },
        600));
    EXPECT_EQ(paid, 1234);
    EXPECT_GE(counts, 2) << "the balance shown jumped rather than counting up";
    EXPECT_EQ(w.haptics.softImpacts, 11); // ten shares of 123, then the remainder of 4
    // 0.7 s after the last coin, the coins' removal notwithstanding.
    EXPECT_NEAR(frame - lastPayFrame, 42, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CoinPayout,
    ::testing::Values(CoinLayout{"InOrder", TenAt({0, 0, 0})},
                      // The far coin arrives after the first ones are gone from the holder.
                      CoinLayout{"CoinsRemovedBeforeTheLast",
                                 [] {
                                     auto s = TenAt({0, 0, 0});
                                     s[9] = {0, -1000, 0};
                                     return s;
                                 }()},
                      // The last of the siblings starts on the icon and arrives first.
                      CoinLayout{"LastSiblingArrivesFirst",
                                 [] {
                                     auto s = TenAt({0, 0, 0});
                                     s[9] = {0, 100.5f, 0};
                                     return s;
                                 }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoinPayout, MoneyAddedWhileTheCoinsFlyKeepsThePayoutStored) {
    ProgressWorld w;
    w.Load(CoinScene({"", TenAt({0, 0, 0})}));
    w.Step();
    auto& panel = w.On<CompletedPanelManager>("Panel");
    panel.offerMoneyAmount = 1234;
    panel.ClickedContinue();
    w.Run(10);
    engine::FrameInput press;
    press.keysDown = {engine::Key::M};
    w.Step(press); // the debug key, before any coin has arrived
    EXPECT_EQ(game::links::Money->tempMoney, 100);
    EXPECT_EQ(w.Stored("Money"), 1334);
    ASSERT_TRUE(w.RunUntil([&] { return w.Active() == "2-Loading"; }, 600));
    EXPECT_EQ(w.Stored("Money"), 1334);
}

TEST(CoinPayout, EachCoinDriftsToItsScatterPointThenTurnsToTheIconInStaggeredOrder) {
    ProgressWorld w;
    json scene = CoinScene({"", TenAt({0, 0, 0})});
    for (auto& coin : scene[4]["children"]) coin["components"][0]["distance"] = 20;
    w.Load(scene);
    w.Step();
    w.On<CompletedPanelManager>("Panel").ClickedContinue();
    w.Step();
    auto coin = [&](int i) { return w.Named("Holder/Coin" + std::to_string(i)).GetTransform().Position(); };
    w.RunSeconds(0.4f);
    // Resting on scatter points within the square, in the x-y plane.
    for (int i = 0; i < 10; ++i) {
        EXPECT_LE(std::abs(coin(i).x), 20.0f);
        EXPECT_LE(std::abs(coin(i).y), 20.0f);
        EXPECT_EQ(coin(i).z, 0.0f);
    }
    EXPECT_NE(coin(0), coin(1));
    const engine::Vec3 third = coin(3);
    w.RunSeconds(0.25f); // coin 0 turned at 0.5 s, coin 3 turns at 0.8 s
    EXPECT_GT(coin(0).y, 50.0f);
    EXPECT_EQ(coin(3), third);
    w.RunSeconds(0.2f);
    EXPECT_GT(coin(3).y, third.y);
}
