// The game's own economy, as authored in its start panel and level-complete
// screen: levels rise without bound, so every curve must go on rising past its
// last key, and upgrades must grow dearer than the rewards that pay for them.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/shared/StoredProgress.hpp"
#include "tests/game/progress/EconomyFigures.hpp"

namespace {

// As the game converts them: the nearest integer, halves to even.
int At(const engine::Curve& c, int level) {
    return static_cast<int>(std::nearbyint(c.Evaluate(level)));
}

// The upgrades of the game's start panel and its level-complete screen, as the content authors them.
struct Shipped {
    app::Session session{app::RunOptions{}};
    engine::Engine& e = session.GetEngine();
    game::UpgradablesManager* ups =
        e.Instantiate(e.GetResources().GetTemplate("StartPanel")).GetComponent<game::UpgradablesManager>();
    game::CompletedPanelManager* screen = e.Instantiate(e.GetResources().GetTemplate("CompletedPanel"))
                                              .GetComponent<game::CompletedPanelManager>();
};

} // namespace

TEST(Economy, EveryCurveKeepsRisingPastItsLastKeyAndUpgradesOutgrowTheRewards) {
    Shipped shipped;
    const game::UpgradablesManager* ups = shipped.ups;
    const game::CompletedPanelManager* screen = shipped.screen;
    ASSERT_TRUE(ups && screen);

    const struct {
        const char* name;
        const engine::Curve& curve;
    } rising[] = {{"lengthPrices", ups->lengthPrices},
                  {"lengthValues", ups->lengthValues},
                  {"incomePrices", ups->incomePrices},
                  {"incomeValues", ups->incomeValues},
                  {"offerMoneyCurve", screen->offerMoneyCurve}};
    for (const auto& r : rising)
        for (int n = 1; n < 200; ++n) ASSERT_GT(At(r.curve, n + 1), At(r.curve, n)) << r.name << " at " << n;

    // The n-th upgrade of each kind costs more of the n-th level's base reward than the one before.
    for (const engine::Curve* prices : {&ups->lengthPrices, &ups->incomePrices})
        for (int n = 1; n < 200; ++n) {
            const double now = At(*prices, n) / static_cast<double>(At(screen->offerMoneyCurve, n));
            const double next = At(*prices, n + 1) / static_cast<double>(At(screen->offerMoneyCurve, n + 1));
            ASSERT_GT(next, now) << "at " << n;
        }
    // A purchase grows the snake on screen by one part; the next level starts it from the stored
    // value, which must agree.
    for (int n = 1; n < 200; ++n) ASSERT_EQ(At(ups->lengthValues, n + 1), n + 1) << "at " << n;
    EXPECT_GT(At(ups->incomeValues, 2), 0);
}

// The figures the README gives, as the game computes them (the offer's base cut, the upgrades
// rounded), at every level up to the top of each range: one coin short anywhere is a fault.
TEST(Economy, TheCurvesGiveTheReadmesWholeNumbersAtEveryLevel) {
    Shipped shipped;
    const game::UpgradablesManager* ups = shipped.ups;
    const game::CompletedPanelManager* screen = shipped.screen;
    ASSERT_TRUE(ups && screen);
    using game::StoredProgress;

    for (int n = 1; n <= 10000; ++n)
        ASSERT_EQ(screen->BaseReward(n), economy::BaseReward(n)) << "level " << n;
    for (int index : {0, 1}) {
        const int top = index == 0 ? StoredProgress::kMaxLengthLevel : StoredProgress::kMaxIncomeLevel;
        for (int n = 1; n <= top; ++n) {
            ASSERT_EQ(ups->ValueAt(index, n), economy::Value(index, n)) << "upgrade " << index << " at " << n;
            ASSERT_EQ(ups->PriceAt(index, n), economy::Price(index, n))
                << "upgrade " << index << " price at " << n;
        }
    }
}
