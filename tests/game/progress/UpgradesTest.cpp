/*
 * Presses the start panel's two upgrade buttons, length and income, and checks the balance, stored
 * keys, labels, colours, haptics and snake that result. Each UpgradeWorld writes its stored keys,
 * loads the scene and steps one frame, so a case begins with a panel that already shows its
 * progress. Paid upgrades go through the price buttons; free ones need a rewarded ad, which takes
 * a few frames to load, so those cases run the world before they press. One case swaps in a
 * settings store on a file to count the commits, and others stand at or just below the top level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

#include <sqlite3.h>

#include "engine/anim/Animation.hpp"
#include "engine/core/Log.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/StoredProgress.hpp"
#include "game/snake/SnakeController.hpp"
#include "tests/TempFolder.hpp"
#include "tests/app/RunCommand.hpp"
#include "tests/engine/store/WalFrames.hpp"
#include "tests/game/progress/ProgressWorld.hpp"

using namespace progress_test;
using game::MoneyManager;
using game::UpgradablesManager;

namespace {

// The length button's authored colours, which stay in place while its price can be paid.
const engine::Color kLengthBack{0x15 / 255.0f, 0x5E / 255.0f, 0x80 / 255.0f};
const engine::Color kLengthFace{0x5B / 255.0f, 0xC0 / 255.0f, 0xEB / 255.0f};
// The pair for a button that cannot be bought: kGrey1 goes on Back and kGrey2 on Face.
const engine::Color kGrey1{0x55 / 255.0f, 0x55 / 255.0f, 0x55 / 255.0f};
const engine::Color kGrey2{0xAA / 255.0f, 0xAA / 255.0f, 0xAA / 255.0f};

using StoredKeys = std::map<std::string, int>;

// The start panel of the game's content with curves of its own (length: price 50 at level 1 and
// 30 more a level, level n gives n parts; income: price 60 and 35 more a level, 10 a level), so
// that tuning the game's economy leaves these cases be, over a money label and the player's
// snake, on its first frame.
struct UpgradeWorld {
    // Declared first and used by each helper below; the helpers find panel objects by their path
    // from the scene's root.
    ProgressWorld w;

    // The stored keys go in before the scene loads, because the first frame already shows levels
    // and prices worked out from them. Keys left out stay absent, which the panel shows as level
    // 1.
    explicit UpgradeWorld(const StoredKeys& stored, json overrides = json::object(),
                          ProgressWorldOptions o = {})
        : w(std::move(o)) {
        // With these curves length costs 50 at level 1 and 50 + 15 * 30 = 500 at level 16. Income
        // gives 0 at level 1, 10 at level 2 and 200 at level 21.
        json curves = {{"UpgradablesManager.lengthPrices", Line(1, 50, 30)},
                       {"UpgradablesManager.lengthValues", Line(1, 1, 1)},
                       {"UpgradablesManager.incomePrices", Line(1, 60, 35)},
                       {"UpgradablesManager.incomeValues", Line(1, 0, 10)}};
        // A curve the case brings replaces the default of the same name; the defaults it does not
        // name stay.
        curves.update(overrides);
        // Moved back into the parameter, since the panel's entry in the scene below reads
        // overrides.
        overrides = std::move(curves);
        for (const auto& [key, value] : stored) w.Settings().SetInt(key, value);
        w.Load({ServicesObject(true),
                MoneyObject(),
                {{"name", "Canvas"},
                 {"components", {{{"type", "Canvas"}}}},
                 {"children", {{{"template", "StartPanel"}, {"name", "Start"}, {"overrides", overrides}}}}},
                {{"name", "Player"},
                 {"components",
                  {{{"type", "SnakeController"},
                    {"headPrefab", "SnakeHead"},
                    {"segmentPrefab", "SnakeSegment"}}}}}});
        w.Step();
        // Clears whatever the load and the first frame set off, so that a case counts only the
        // haptics of its own presses.
        w.haptics = {};
    }
    // Goes through the link without a null check, as Balance and Segments do, so it holds only
    // while the loaded scene is up.
    UpgradablesManager& Manager() { return *game::links::Upgrades; }
    // The balance in play, kept apart from the stored "Money" key; the purchase cases compare
    // both.
    int Balance() { return game::links::Money->tempMoney; }
    size_t Segments() { return game::links::Player->segments.size(); }
    std::string Button(int index) {
        return index == 0 ? "Canvas/Start/LengthButton" : "Canvas/Start/IncomeButton";
    }
    engine::Animation& Anim(int index) { return w.On<engine::Animation>(Button(index)); }
    std::string Level(int index) { return w.Text(Button(index) + "/Level"); }
    std::string Price(int index) { return w.Text(Button(index) + "/Price"); }
    // which names a child of the button, "Back" or "Face".
    engine::Color Image(int index, const char* which) {
        return w.On<engine::ImageWidget>(Button(index) + "/" + which).color;
    }
    // How often the refusal sound played.
    int Refusals() {
        const auto& played = w.E().GetAudio().Played();
        const auto it = played.find(game::sounds::kUpgradeRefused);
        // A sound that has not played has no entry, which counts as zero.
        return it == played.end() ? 0 : it->second;
    }
    // A free-upgrade button, shown whatever its coin toss said.
    std::string Free(int index) {
        std::string path = index == 0 ? "Canvas/Start/FreeLengthButton" : "Canvas/Start/FreeIncomeButton";
        w.Named(path).SetActive(true);
        return path;
    }
};

// A single key gives the same value at each level the cases use: Flat(100) charges 100 at level 1
// and just below the top alike.
json Flat(float value) {
    return {{"keys", {{1, value}}}};
}

// The world's store swapped for one on a file in dir, holding the same keys.
void StoreInFile(UpgradeWorld& u, const std::string& dir, engine::Log& log, const StoredKeys& stored) {
    auto store = std::make_unique<engine::SettingsStore>();
    // A failed assertion returns from this helper only: the world keeps its former store and the
    // calling test runs on.
    ASSERT_TRUE(store->Open(dir, log));
    // Written before the store is handed over, so the game does not meet a store without its keys.
    for (const auto& [key, value] : stored) store->SetInt(key, value);
    // Ownership passes to the engine, so a test has to fetch the store through engine::Settings
    // after this call.
    u.w.E().Adopt(std::move(store));
}

// SQLite marks the last frame of a transaction in the write-ahead log as its commit, so the count
// rises by one for each transaction, however many keys it wrote. Two readings can be compared only
// while no checkpoint has restarted the journal between them.
size_t CommitsInJournal(const std::string& dir) {
    return wal::CommitFrames(testing_support::ReadFile(dir + "/settings.db-wal")).size();
}

// What another program reading settings.db sees.
StoredKeys InFile(const std::string& dir) {
    StoredKeys values;
    sqlite3* db = nullptr;
    // A separate read-only connection sees committed data only, so callers wait for the store's
    // writes first.
    sqlite3_open_v2((dir + "/settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW)
        values[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] = sqlite3_column_int(select, 1);
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still open.
    sqlite3_finalize(select);
    sqlite3_close(db);
    return values;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST(Upgrades, TheFirstFrameAsksForTheBannerAndShowsLevelsPricesAndWhatIsAffordable) {
    // 55 lies between the two level 1 prices, 50 and 60, so one frame shows an affordable button
    // and one that is not.
    UpgradeWorld u({{"Money", 55}});
    EXPECT_EQ(u.Level(0), "1\nLV");
    EXPECT_EQ(u.Level(1), "1\nLV");
    EXPECT_EQ(u.Price(0), "50");
    EXPECT_EQ(u.Price(1), "60");
    // 50 is affordable: the authored colours stay; 60 is not.
    EXPECT_EQ(u.Image(0, "Back"), kLengthBack);
    EXPECT_EQ(u.Image(0, "Face"), kLengthFace);
    EXPECT_EQ(u.Image(1, "Back"), kGrey1);
    EXPECT_EQ(u.Image(1, "Face"), kGrey2);
    // The banner comes up only some frames after it is asked for.
    u.w.Run(3);
    auto banners = u.w.Ads().VisibleBanners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].format, sdk::AdFormat::Banner);
}

// One press of a price button, with what is stored before it and what is shown and stored after
// it. A level of -1 marks a refusal, for which value is -1 too and balanceAfter equals the balance
// before.
struct BuyCase {
    const char* name;
    // 0 for length, 1 for income, the same numbers TryToUpgrade takes.
    int index;
    StoredKeys stored;
    json priceCurve; // null: the content's
    int balanceAfter;
    const char* price; // shown before
    int level;         // stored after; -1: absent
    int value;         // "Length" or "Income" after; -1: absent
    const char* levelAfter;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const BuyCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradePurchase : public ::testing::TestWithParam<BuyCase> {};

TEST_P(UpgradePurchase, ChargesTheRoundedPriceRaisesTheLevelAndStoresTheValue) {
    const BuyCase& c = GetParam();
    json overrides = json::object();
    if (!c.priceCurve.is_null())
        overrides[c.index == 0 ? "UpgradablesManager.lengthPrices" : "UpgradablesManager.incomePrices"] =
            c.priceCurve;
    UpgradeWorld u(c.stored, overrides);
    // The expected level decides which half of the checks below applies.
    const bool through = c.level != -1;
    const int balanceBefore = u.Balance();
    const size_t segmentsBefore = u.Segments();
    EXPECT_EQ(u.Price(c.index), c.price);

    ASSERT_TRUE(u.w.Press(u.Button(c.index)));
    EXPECT_EQ(u.Balance(), c.balanceAfter);
    // A purchase stores the new balance at once; a refusal leaves the stored one as it was.
    EXPECT_EQ(u.w.Stored("Money"), through ? c.balanceAfter : balanceBefore);
    // An absent key reads as -1, which is what a refused case expects here and for the value.
    EXPECT_EQ(u.w.Stored(c.index == 0 ? "LengthLevel" : "IncomeLevel"), c.level);
    EXPECT_EQ(u.w.Stored(c.index == 0 ? "Length" : "Income"), c.value);
    EXPECT_EQ(u.Level(c.index), c.levelAfter);
    if (through) {
        // The upgrade's pulse and AddMoney's, and for length the new part's; the snake on screen
        // gains exactly one part.
        EXPECT_EQ(u.w.haptics.softImpacts, c.index == 0 ? 3 : 2);
        EXPECT_EQ(u.w.haptics.failures, 0);
        EXPECT_TRUE(u.Anim(c.index).IsPlaying("UpgradeBought"));
        EXPECT_EQ(u.Segments(), segmentsBefore + (c.index == 0 ? 1u : 0u));
        // The manager's own field has to follow the stored value, not only the label.
        EXPECT_EQ(c.index == 0 ? u.Manager().length : u.Manager().income, c.value);
    } else {
        EXPECT_EQ(u.w.haptics.softImpacts, 0);
        EXPECT_EQ(u.w.haptics.failures, 1);
        EXPECT_TRUE(u.Anim(c.index).IsPlaying("FailedPurchaseButtonAnim"));
        EXPECT_EQ(u.Segments(), segmentsBefore);
        EXPECT_EQ(u.Price(c.index), c.price);
    }
}

// Halves go to the even number: 12.5 charges 12 and leaves 20 - 12 = 8, while 13.5 charges 14 and
// leaves 6. IncomePastFifteen pays 60 + 19 * 35 = 725 out of 1000, and level 21 gives 20 * 10 =
// 200.
INSTANTIATE_TEST_SUITE_P(
    Purchases, UpgradePurchase,
    ::testing::Values(
        BuyCase{"BalanceEqualToThePrice", 0, {{"Money", 50}}, nullptr, 0, "50", 2, 2, "2\nLV"},
        BuyCase{"OneBelowThePrice", 0, {{"Money", 49}}, nullptr, 49, "50", -1, -1, "1\nLV"},
        BuyCase{"HalfRoundsDownToEven", 0, {{"Money", 20}}, Flat(12.5f), 8, "12", 2, 2, "2\nLV"},
        BuyCase{"HalfRoundsUpToEven", 0, {{"Money", 20}}, Flat(13.5f), 6, "14", 2, 2, "2\nLV"},
        // The level counts on past the authored 15 and the curves extend along their last slope.
        BuyCase{"PastLevelFifteen",
                0,
                {{"Money", 600}, {"LengthLevel", 16}},
                nullptr,
                100,
                "500",
                17,
                17,
                "17\nLV"},
        BuyCase{"Income", 1, {{"Money", 75}}, nullptr, 15, "60", 2, 10, "2\nLV"},
        BuyCase{"IncomePastFifteen",
                1,
                {{"Money", 1000}, {"IncomeLevel", 20}},
                nullptr,
                275,
                "725",
                21,
                200,
                "21\nLV"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Upgrades, AnIndexOtherThanLengthOrIncomeDoesNothingAtAll) {
    // 500 would pay for either upgrade, so only the index can be what stops these calls.
    UpgradeWorld u({{"Money", 500}});
    for (int index : {2, -1}) {
        u.Manager().TryToUpgrade(index);
        u.Manager().TryToUpgrade(index, true);
    }
    EXPECT_EQ(u.Balance(), 500);
    // Neither counter goes below zero, so a sum of 0 means that both are 0.
    EXPECT_EQ(u.w.haptics.softImpacts + u.w.haptics.failures, 0);
    // Looks for the key itself, because writing a default value would also break the rule.
    for (const char* key : {"LengthLevel", "Length", "IncomeLevel", "Income"})
        EXPECT_FALSE(u.w.Settings().HasKey(key));
    EXPECT_FALSE(u.Anim(0).IsPlaying());
    EXPECT_FALSE(u.Anim(1).IsPlaying());
}

// If the price and the level went out in separate commits, a program ending between them could
// leave the money taken and the level not raised.
TEST(Upgrades, APurchaseOrAFreeUpgradeReachesTheFileAsOneCommitOfAllItsKeys) {
    struct Case {
        const char* name;
        int index;
        bool free;
        StoredKeys after;
    };
    // A purchase takes 50 or 60 from the 500, while an upgrade for an ad leaves the balance whole.
    // Each case lists all the keys the file may hold.
    const Case cases[] = {
        {"length bought", 0, false, {{"Money", 450}, {"LengthLevel", 2}, {"Length", 2}}},
        {"income bought", 1, false, {{"Money", 440}, {"IncomeLevel", 2}, {"Income", 10}}},
        {"length for a rewarded ad", 0, true, {{"Money", 500}, {"LengthLevel", 2}, {"Length", 2}}},
        {"income for a rewarded ad", 1, true, {{"Money", 500}, {"IncomeLevel", 2}, {"Income", 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder and the log are declared before the world, so they outlive it and the store
        // it adopts.
        const testing_support::TempFolder folder("upgrade-commit");
        engine::Log log;
        log.SetEcho(false);
        UpgradeWorld u({{"Money", 500}});
        StoreInFile(u, folder.Path(), log, {{"Money", 500}});
        u.w.Run(3); // the rewarded ad loads
        engine::SettingsStore& store = engine::Settings(u.w.E());
        store.WaitForWrites(); // they commit off the frame thread
        // Counted after the wait, or the commits of the set-up could land later and pass for the
        // purchase's.
        const size_t before = CommitsInJournal(folder.Path());
        if (c.free) {
            const std::string button = u.Free(c.index);
            ASSERT_TRUE(u.w.Press(button));
            // The button hides once the reward has come, which tells that the upgrade was made.
            ASSERT_TRUE(u.w.RunUntil([&] { return !u.w.Named(button).ActiveSelf(); }, 10));
        } else {
            ASSERT_TRUE(u.w.Press(u.Button(c.index)));
        }
        store.WaitForWrites();
        EXPECT_EQ(CommitsInJournal(folder.Path()), before + 1);
        // Compares the whole table, so a key too many fails as well as a wrong value.
        EXPECT_EQ(InFile(folder.Path()), c.after);
    }
}

TEST(Upgrades, AtTheTopOfItsStoredRangeAnUpgradeIsOfferedNoMore) {
    using game::StoredProgress;
    // One upgrade stands at its top while the other is still at level 1, which shows that each has
    // its own limit.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index == 0 ? "length" : "income");
        const std::string levelKey = index == 0 ? "LengthLevel" : "IncomeLevel";
        const std::string freePath =
            index == 0 ? "Canvas/Start/FreeLengthButton" : "Canvas/Start/FreeIncomeButton";
        const int top = index == 0 ? StoredProgress::kMaxLengthLevel : StoredProgress::kMaxIncomeLevel;
        // Flat prices, so that the top level is affordable.
        UpgradeWorld u({{"Money", 1000}, {levelKey, top}}, {{"UpgradablesManager.lengthPrices", Flat(100)},
                                                            {"UpgradablesManager.incomePrices", Flat(100)}});
        EXPECT_EQ(u.Price(index), "MAX");
        EXPECT_EQ(u.Price(1 - index), "100") << "the other upgrade still has its price";
        EXPECT_EQ(u.Image(index, "Back"), kGrey1) << "shown as not purchasable";
        EXPECT_EQ(u.Image(index, "Face"), kGrey2);
        EXPECT_FALSE(u.w.Named(freePath).ActiveSelf()) << "an ad would buy nothing: no free button";

        // Refused as a purchase short of money is: the pulse, the sound, the clip.
        ASSERT_TRUE(u.w.Press(u.Button(index)));
        EXPECT_EQ(u.w.haptics.failures, 1);
        EXPECT_EQ(u.Refusals(), 1);
        EXPECT_TRUE(u.Anim(index).IsPlaying("FailedPurchaseButtonAnim"));
        // Time for the rewarded ad to load, so that the refusal below cannot come from the lack of
        // one.
        u.w.Run(3);
        // Pressed anyway (shown by hand), the free button is refused the same way and shows no ad.
        ASSERT_TRUE(u.w.Press(u.Free(index)));
        u.w.Run(10);
        EXPECT_EQ(u.w.LogCount("Showing rewarded ad."), 0u);
        EXPECT_EQ(u.Refusals(), 2);
        // The button shown by hand is hidden again after the refusal.
        EXPECT_FALSE(u.w.Named(freePath).ActiveSelf());
        EXPECT_EQ(u.Balance(), 1000);
        EXPECT_EQ(u.w.Stored("Money"), 1000);
        EXPECT_EQ(u.w.Stored(levelKey), top);
        EXPECT_EQ(u.Level(index), std::to_string(top) + "\nLV");
    }
}

TEST(FreeUpgrade, ThePurchaseThatReachesTheTopHidesTheFreeButton) {
    // One level short of the top, so a single purchase at 100 reaches it.
    UpgradeWorld u({{"Money", 1000}, {"LengthLevel", game::StoredProgress::kMaxLengthLevel - 1}},
                   {{"UpgradablesManager.lengthPrices", Flat(100)}});
    const std::string free = u.Free(0);
    // This frame shows that the panel leaves the button alone below the top, so its hiding later
    // comes from the purchase.
    u.w.Step();
    EXPECT_TRUE(u.w.Named(free).ActiveSelf()) << "one level below the top it is still offered";
    ASSERT_TRUE(u.w.Press(u.Button(0)));
    u.w.Step();
    EXPECT_EQ(u.w.Stored("LengthLevel"), game::StoredProgress::kMaxLengthLevel);
    EXPECT_FALSE(u.w.Named(free).ActiveSelf());
}

TEST(FreeUpgrade, ARewardedAdUpgradesWithoutChargeAndHidesTheButton) {
    // 5 pays for neither upgrade, so only the ad can raise a level here.
    UpgradeWorld u({{"Money", 5}});
    game::ServiceStartup::isInitialized = true; // so the reward's events are counted
    u.w.Run(3);                                 // the rewarded ad loads
    const size_t segments = u.Segments();

    const std::string income = u.Free(1);
    ASSERT_TRUE(u.w.Press(income));
    ASSERT_TRUE(u.w.RunUntil([&] { return !u.w.Named(income).ActiveSelf(); }, 10));
    EXPECT_EQ(u.w.Stored("IncomeLevel"), 2);
    EXPECT_EQ(u.w.Stored("Income"), 10);
    EXPECT_EQ(u.Balance(), 5);
    EXPECT_EQ(u.w.Stored("Money"), 5);
    EXPECT_EQ(u.w.haptics.softImpacts, 2); // the upgrade's and the reward callback's
    EXPECT_EQ(u.Level(1), "2\nLV");
    EXPECT_TRUE(Has(u.w.analytics.Names(), "RV_Length")); // the free income upgrade's name too

    // The first ad is still on screen after its reward and has to close before the next one can be
    // shown.
    ASSERT_TRUE(u.w.Ads().Close());
    u.w.Run(3); // the next rewarded ad loads
    const std::string length = u.Free(0);
    ASSERT_TRUE(u.w.Press(length));
    ASSERT_TRUE(u.w.RunUntil([&] { return !u.w.Named(length).ActiveSelf(); }, 10));
    EXPECT_EQ(u.w.Stored("LengthLevel"), 2);
    EXPECT_EQ(u.w.Stored("Length"), 2);
    // A free length upgrade grows the snake on screen by one part, as a bought one does.
    EXPECT_EQ(u.Segments(), segments + 1);
    EXPECT_EQ(u.Balance(), 5);
}

TEST(FreeUpgrade, WithNoAdReadyTheButtonStaysAndNothingIsUpgraded) {
    ProgressWorldOptions o;
    // Each rewarded load fails, so no ad is ready at either press.
    o.behaviour.ads.rewarded.load = sdk::AdLoadResult::Fail;
    UpgradeWorld u({}, json::object(), o);
    u.w.Run(3);
    const std::string button = u.Free(0);
    ASSERT_TRUE(u.w.Press(button));
    u.w.Run(10);
    EXPECT_EQ(u.w.LogCount("Rewarded ad is not ready yet."), 1u);
    EXPECT_TRUE(u.w.Named(button).ActiveSelf());
    EXPECT_FALSE(u.w.Settings().HasKey("LengthLevel"));
    // The press gives no upgrade pulse either.
    EXPECT_EQ(u.w.haptics.softImpacts, 0);
    ASSERT_TRUE(u.w.Press(button)); // and may be pressed again
    EXPECT_EQ(u.w.LogCount("Rewarded ad is not ready yet."), 2u);
}

TEST(FreeUpgrade, EachButtonShowsOnAboutHalfOfTheSceneLoads) {
    ProgressWorld w;
    int shown[2] = {0, 0};
    constexpr int kLoads = 200;
    for (int i = 0; i < kLoads; ++i) {
        w.Load({{{"name", "A"}, {"components", {{{"type", "UpgradeForFreeButton"}}}}},
                {{"name", "B"}, {"components", {{{"type", "UpgradeForFreeButton"}}}}}});
        w.Step();
        shown[0] += w.Named("A").ActiveSelf() ? 1 : 0;
        shown[1] += w.Named("B").ActiveSelf() ? 1 : 0;
    }
    for (int n : shown) {
        // Out of 200 loads a button has to show more than 70 and fewer than 130 times. A fair toss
        // gives 100 with a standard deviation of about 7, so the bounds lie some four deviations
        // away and chance alone seldom crosses them.
        EXPECT_GT(n, kLoads * 35 / 100);
        EXPECT_LT(n, kLoads * 65 / 100);
    }
}
