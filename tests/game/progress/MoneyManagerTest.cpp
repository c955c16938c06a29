/*
 * Loads small scenes holding a money object and checks that the balance agrees wherever it is
 * kept: in the component's tempMoney, in the label's text and in the stored "Money" setting. A
 * test that needs a starting balance writes the setting before loading the scene, then reaches the
 * component through game::links::Money. Changes come either from calling AddMoney directly or from
 * a key press fed to one frame.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/anim/Animation.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/progress/ProgressWorld.hpp"

using namespace progress_test;
using game::MoneyManager;

namespace {
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
} // namespace

TEST(MoneyManager, StartsFromTheStoredBalanceOrZeroOnAFreshInstall) {
    // Here -1 means that no key is stored; -40 shows that a debt is kept as it is, not raised to
    // zero.
    for (int stored : {-1, 250, -40}) {
        ProgressWorld w;
        if (stored != -1) w.Settings().SetInt("Money", stored);
        w.Load({ServicesObject(), MoneyObject()});
        const int expected = stored == -1 ? 0 : stored;
        // No frame has been stepped yet, so the link, balance and label must be ready once Load
        // returns.
        ASSERT_NE(game::links::Money, nullptr);
        EXPECT_EQ(game::links::Money->tempMoney, expected);
        EXPECT_EQ(w.Text("Money"), std::to_string(expected));
        if (stored == -1) {
            EXPECT_FALSE(w.Settings().HasKey("Money")) << "a read writes nothing";
        }
    }
}

struct AddCase {
    int balance;
    int add;
    int expected;
    const char* label;
};

namespace {
// An amount in a case's name, near the limits by its distance from them: "Minus25", "MaxMinus5".
std::string Amount(int v) {
    // The limits are handled first because negating kMin below would overflow. kMin + 5 gives
    // "MinPlus5".
    if (v >= kMax - 10) return "Max" + (v == kMax ? "" : "Minus" + std::to_string(kMax - v));
    if (v <= kMin + 10) return "Min" + (v == kMin ? "" : "Plus" + std::to_string(v - kMin));
    return (v < 0 ? "Minus" : "") + std::to_string(v < 0 ? -v : v);
}
} // namespace

// This text also becomes the test's name, so it must be unique and hold only letters and digits:
// adding -25 to 10 gives "AddMinus25To10".
void PrintTo(const AddCase& c, std::ostream* os) {
    *os << "Add" << Amount(c.add) << "To" << Amount(c.balance);
}

class MoneyAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(MoneyAdd, ChangesShowsAndStoresTheBalanceWithOnePulseAndOneClip) {
    const AddCase c = GetParam();
    ProgressWorld w;
    w.Settings().SetInt("Money", c.balance);
    w.Load({ServicesObject(), MoneyObject()});
    auto& anim = w.On<engine::Animation>("Money");
    // Idle beforehand, so the clip seen playing later was started by AddMoney.
    ASSERT_FALSE(anim.IsPlaying());

    game::links::Money->AddMoney(c.add);
    EXPECT_EQ(game::links::Money->tempMoney, c.expected);
    EXPECT_EQ(w.Text("Money"), c.label);
    EXPECT_EQ(w.Stored("Money"), c.expected);
    // Holds for an amount of 0 too: the pulse and clip don't depend on the balance changing.
    EXPECT_EQ(w.haptics.softImpacts, 1);
    EXPECT_TRUE(anim.IsPlaying("MoneyPop"));
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, MoneyAdd,
    ::testing::Values(AddCase{100, -30, 70, "70"}, AddCase{100, 0, 100, "100"}, AddCase{10, -25, -15, "-15"},
                      // A rich player stays rich: the balance holds at the limit instead of wrapping.
                      AddCase{kMax - 5, 100, kMax, "2147483647"}, AddCase{kMax, kMax, kMax, "2147483647"},
                      AddCase{kMin + 5, -100, kMin, "-2147483648"}),
    [](const auto& info) { return testing::PrintToString(info.param); });

TEST(MoneyManager, KeyMAddsAHundredOncePerPress) {
    ProgressWorld w;
    w.Load({ServicesObject(), MoneyObject()});
    engine::FrameInput press;
    press.keysDown = {engine::Key::M};
    w.Step(press);
    w.Run(10); // held: the key only goes down once
    EXPECT_EQ(game::links::Money->tempMoney, 100);
    w.Step(press);
    EXPECT_EQ(game::links::Money->tempMoney, 200);
    EXPECT_EQ(w.Stored("Money"), 200);
    EXPECT_EQ(w.haptics.softImpacts, 2);
}

TEST(MoneyManager, TheLastCreatedServesAndAnUnloadedSceneLeavesNone) {
    ProgressWorld w;
    w.Load({ServicesObject(),
            MoneyObject(),
            {{"name", "Second"}, {"components", {{{"type", "MoneyManager"}}}}}});
    EXPECT_EQ(game::links::Money, &w.On<MoneyManager>("Second"));
    // The link must be cleared with its scene, or it would dangle.
    w.Load({ServicesObject()});
    EXPECT_EQ(game::links::Money, nullptr);
}
