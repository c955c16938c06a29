// The autopilot plays the real game from a fresh data folder with a fixed seed,
// through the input layer only: the run loop turns its pointer into drags and
// button presses. The runs watch what a player would see: each level scene as it
// comes up, the level-complete screen, the balance and the analytics log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Autopilot.hpp"
#include "app/RunLoop.hpp"
#include "app/Session.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/StateDump.hpp"
#include "engine/core/TemplatePool.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/level/ConfettiSensor.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/LineLevelProgressBar.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/Names.hpp"
#include "sdk/desktop/DesktopServices.hpp"
#include "tests/game/GameAudio.hpp"
#include "tests/game/progress/EconomyFigures.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

namespace {

constexpr int kFramesPerLevel = 3000; // the longest level takes about 2400 at 60 frames a second

// One level scene of a run, from its load to the next scene.
struct LevelSeen {
    std::string scene;
    int currentLevel = 0, level = 0; // stored as it came up
    bool screenShown = false;        // the level-complete screen
    bool confetti = false;           // the finish's confetti burst as the snake passed
    std::string title;
    int ground = 0, offer = 0; // the screen's multiplier and offer
    int moneyBefore = 0;       // stored when the screen came up
    int moneyAfter = -1;       // stored when the loading scene came up after it
    // The level scene's objects at its last frame: owned, and every one it took in.
    size_t owned = 0, takenIn = 0;
    bool destroyedOwned = false; // a destroyed object still owned after a frame's end
    // The hit effects in the level scene at its last frame: all of them, those still shown, and those
    // the pool keeps hidden for the next hit.
    size_t hitEffects = 0, hitEffectsShown = 0, hitEffectsKept = 0;
    std::vector<double> coinSounds; // when each coin's sound began, in seconds of game time
    int money = 0;                  // stored as it came up
    // Stored after its first frame, with the two upgrades' price labels then.
    int lengthLevel = 1, incomeLevel = 1, length = 1, income = 0;
    std::vector<std::string> prices;
    int frames = 0;
    int incomeAtWin = 0; // stored as the level-complete screen came up
    // The level line on its first frame: the circles' numbers, how many are marked, where the fill
    // starts and goes to, and the authored amounts.
    std::vector<std::string> circleNumbers;
    int marks = 0;
    float fill = 0, fillTarget = 0;
    std::vector<float> fillAmounts;
    // What the coins paid in and the upgrades cost while the level's scene was up.
    int paid = 0, bought = 0;
};

class AutoplayRun {
public:
    explicit AutoplayRun(const std::string& name,
                         const std::function<void(engine::SettingsStore&)>& before = {},
                         float dt = 1.0f / 60.0f)
        : data_(name), session_(Options(data_.Path(), dt)), pilot_(session_, dt), loop_(session_, pilot_) {
        game::ServiceStartup::isInitialized = false; // process-wide: another test may have set it
        if (before) before(Store());
        last_ = Stored();
        session_.Start();
    }
    ~AutoplayRun() { game::ServiceStartup::isInitialized = false; }

    // Frames until done holds; false when the frames run out first.
    bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            loop_.Run({1, {}});
            Observe();
        }
        return done();
    }
    bool PlayLevels(size_t scenes) {
        return PlayUntil([&] { return levels_.size() >= scenes; },
                         kFramesPerLevel * static_cast<int>(scenes));
    }

    const std::vector<LevelSeen>& Levels() const { return levels_; }
    // Money that moved with no purchase or payout to account for it, and purchases charged otherwise
    // than the README's price.
    const std::vector<std::string>& MoneyOddities() const { return oddities_; }
    // The "OFFERING MONEY: " lines, in order.
    std::vector<std::string> OfferLines() {
        std::vector<std::string> out;
        for (const auto& line : session_.GetEngine().GetLog().Lines())
            if (line.text.rfind("OFFERING MONEY: ", 0) == 0) out.push_back(line.text);
        return out;
    }
    engine::Engine& E() { return session_.GetEngine(); }
    engine::SettingsStore& Store() { return engine::Settings(session_.GetEngine()); }
    app::Session& GetSession() { return session_; }
    // One frame in which a key goes down, as a keyboard gives it, and nothing else.
    void Press(engine::Key key) {
        engine::FrameInput in;
        in.keysDown = {key};
        session_.Stepper().Step(in);
        Observe();
    }

    // "WON__" lines: one per win, with the multiplier.
    std::vector<std::string> WinLines() {
        std::vector<std::string> out;
        for (const auto& line : session_.GetEngine().GetLog().Lines())
            if (line.text.rfind("WON__", 0) == 0) out.push_back(line.text);
        return out;
    }
    // The events sent straight to the analytics SDK, in the order of analytics.jsonl.
    std::vector<std::string> LevelEvents() const {
        std::vector<std::string> out;
        for (const std::string& name : snake_test::AnalyticsNames(data_.Path()))
            if (name == "Splash" || name.rfind("Level_", 0) == 0) out.push_back(name);
        return out;
    }

private:
    static app::RunOptions Options(const std::string& data, float dt) {
        app::RunOptions o = snake_test::OptionsFor(data);
        o.engine.seed = 7;
        o.dt = dt;
        return o;
    }

    // The stored keys the money's story is told by.
    struct Keys {
        int money = 0, lengthLevel = 1, incomeLevel = 1;
    };
    Keys Stored() {
        return {Store().GetInt("Money", 0), Store().GetInt("LengthLevel", 1),
                Store().GetInt("IncomeLevel", 1)};
    }

    // Every change of the balance is a purchase, charged the README's price, or a payout.
    void FollowMoney() {
        const Keys now = Stored();
        int bought = 0;
        for (int n = last_.lengthLevel; n < now.lengthLevel; ++n) bought += economy::Price(0, n);
        for (int n = last_.incomeLevel; n < now.incomeLevel; ++n) bought += economy::Price(1, n);
        const int change = now.money - last_.money;
        const int frame = static_cast<int>(session_.GetEngine().GetTime().frameCount);
        if (bought > 0 && change != -bought)
            oddities_.push_back("frame " + Str(frame) + ": upgrades of " + Str(bought) + " charged " +
                                Str(-change));
        else if (bought == 0 && change < 0)
            oddities_.push_back("frame " + Str(frame) + ": " + Str(-change) + " went with nothing bought");
        if (!levels_.empty()) {
            levels_.back().bought += bought;
            if (bought == 0) levels_.back().paid += change;
        }
        last_ = now;
    }

    static std::string Str(int n) { return std::to_string(n); }

    // The stored progress, the upgrades' prices and the level line as a level comes up.
    void LevelCameUp(LevelSeen& l) {
        engine::Engine& e = session_.GetEngine();
        l.money = Store().GetInt("Money", 0);
        auto* line = e.FindObjectOfType<game::LineLevelProgressBar>();
        if (!line) return;
        const engine::Transform& t = line->GetTransform();
        for (size_t i = 1; i < t.ChildCount(); ++i) {
            auto* number = t.Child(i)->Object().GetComponentInChildren<engine::TextWidget>();
            l.circleNumbers.push_back(number ? number->text : "?");
            const engine::Transform* done = t.Child(i)->Find("Done");
            l.marks += done && done->Object().ActiveSelf() ? 1 : 0;
        }
        l.fill = line->lineBar_ProgressBar ? line->lineBar_ProgressBar->FillAmount() : -1;
        const auto fields = engine::DumpObject(line->Object());
        for (const auto& c : fields["components"])
            if (c["type"] == "LineLevelProgressBar")
                l.fillTarget = c["fields"]["targetFillAmount"].get<float>();
        l.fillAmounts = line->fillAmounts;
    }

    // The upgrades as the start screen shows them once its first frame has run.
    void UpgradesShown(LevelSeen& l) {
        engine::SettingsStore& store = Store();
        l.lengthLevel = store.GetInt("LengthLevel", 1);
        l.incomeLevel = store.GetInt("IncomeLevel", 1);
        l.length = store.GetInt("Length", 1);
        l.income = store.GetInt("Income", 0);
        if (auto* ups = game::links::Upgrades.Get())
            for (auto& text : ups->priceTexts) l.prices.push_back(text ? text->text : "?");
    }

    void Observe() {
        engine::Engine& e = session_.GetEngine();
        const std::string& scene = e.GetScenes().ActiveName();
        FollowMoney();
        const int money = Store().GetInt("Money", 0);
        if (scene != lastScene_) {
            lastScene_ = scene;
            if (e.GetScenes().ActiveBuildIndex() >= 2) {
                LevelSeen l;
                l.scene = scene;
                l.currentLevel = Store().GetInt("Current_Level", 0);
                l.level = Store().GetInt("Level", 1);
                LevelCameUp(l);
                levels_.push_back(l);
            } else if (scene == "2-Loading" && !levels_.empty() && levels_.back().screenShown)
                levels_.back().moneyAfter = money;
        }
        if (levels_.empty()) return;
        const auto& played = e.GetAudio().Played();
        const auto coins = played.find(game::sounds::kCoinsPayIn);
        for (; coins != played.end() && coinsPlayed_ < coins->second; ++coinsPlayed_)
            levels_.back().coinSounds.push_back(e.GetTime().time);
        if (e.GetScenes().ActiveBuildIndex() >= 2) {
            LevelSeen& l = levels_.back();
            if (++l.frames == 2) UpgradesShown(l);
            l.owned = e.ActiveScene().ObjectCount();
            l.takenIn = e.ActiveScene().ObjectsTakenIn();
            e.ActiveScene().ForEachOwned([&](const engine::SceneObject& o) {
                l.destroyedOwned = l.destroyedOwned || o.IsDestroyed();
            });
            l.hitEffects = l.hitEffectsShown = 0;
            for (engine::SceneObject* o : e.ActiveScene().Roots())
                if (o->NameContains(game::names::kHitParticle)) {
                    ++l.hitEffects;
                    l.hitEffectsShown += o->ActiveSelf();
                }
            l.hitEffectsKept = e.Pool().KeptCount(e.GetResources().Load(game::names::kHitParticle));
        }
        for (auto* sensor : e.FindObjectsOfType<game::ConfettiSensor>())
            if (auto* ps = sensor->GetComponent<engine::ParticleSystem>(); ps && !ps->Particles().empty())
                levels_.back().confetti = true;
        const auto* screen = game::links::CompletedPanel.Get();
        if (!screen || !screen->Object().ActiveInHierarchy()) return;
        LevelSeen& l = levels_.back();
        if (!l.screenShown) {
            l.moneyBefore = money;
            l.incomeAtWin = Store().GetInt("Income", 0);
        }
        l.screenShown = true;
        if (screen->levelCompletedText) l.title = screen->levelCompletedText->text;
        l.ground = screen->groundMultiplier;
        l.offer = screen->offerMoneyAmount;
    }

    snake_test::TempFolder data_; // before the session, so it goes after it
    app::Session session_;
    app::Autopilot pilot_;
    app::RunLoop loop_;
    std::string lastScene_;
    std::vector<LevelSeen> levels_;
    int coinsPlayed_ = 0;
    Keys last_;
    std::vector<std::string> oddities_;
};

// The won level paid the offer, or five times it for the rewarded ad, into the balance.
void ExpectPaidIn(const LevelSeen& l) {
    EXPECT_GT(l.offer, 0);
    const int paid = l.moneyAfter - l.moneyBefore;
    EXPECT_TRUE(paid == l.offer || paid == 5 * l.offer)
        << "paid " << paid << " for an offer of " << l.offer << " (balance " << l.moneyBefore << " to "
        << l.moneyAfter << ")";
}

bool IsReplayedScene(const std::string& scene) {
    for (int i = 5; i <= 9; ++i)
        if (scene == "Level" + std::to_string(i)) return true;
    return false;
}

std::string Str(int n) {
    return std::to_string(n);
}

// A fresh folder whose stored progress has level n next.
std::function<void(engine::SettingsStore&)> StartingAt(int n) {
    return [n](engine::SettingsStore& store) {
        store.SetInt("Current_Level", n - 1);
        store.SetInt("Level", n);
    };
}

} // namespace

class AutoplayLevel : public testing::TestWithParam<int> {};

TEST_P(AutoplayLevel, IsWonFromAFreshFolderAndTheNextLevelLoads) {
    const int n = GetParam();
    AutoplayRun run("autoplay-level" + Str(n), StartingAt(n));
    ASSERT_TRUE(run.PlayLevels(2)) << "no level scene after Level" << n
                                   << "; events seen: " << testing::PrintToString(run.LevelEvents());
    const LevelSeen& won = run.Levels()[0];
    EXPECT_EQ(won.scene, "Level" + Str(n)) << "the splash loads the scene of the stored level";
    ASSERT_TRUE(won.screenShown) << "a loss retried: " << testing::PrintToString(run.LevelEvents());
    EXPECT_EQ(won.title, "Level " + Str(n) + "\nCompleted!");
    EXPECT_TRUE(won.confetti) << "the snake passed no confetti";
    EXPECT_GE(won.ground, 1);
    EXPECT_EQ(run.WinLines(), std::vector<std::string>{"WON__" + Str(won.ground)});
    ExpectPaidIn(won);
    EXPECT_EQ(run.LevelEvents(), (std::vector<std::string>{"Splash", "Level_Started_" + Str(n),
                                                           "Level_Completed_" + Str(n - 1)}));

    const LevelSeen& next = run.Levels()[1];
    if (n < 10)
        EXPECT_EQ(next.scene, "Level" + Str(n + 1));
    else
        EXPECT_TRUE(IsReplayedScene(next.scene)) << next.scene;
    EXPECT_EQ(next.currentLevel, n);
    EXPECT_EQ(next.level, n + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayLevel, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + Str(info.param); });

TEST(Autoplay, ALevelFreesWhatItDestroysAtTheEndOfTheFrameItGoesInAndEveryHitEffectEnds) {
    // Level10 has the most objects; the autopilot eats, cuts and lands its way through it, and each
    // gate, eaten head, cut tail and finish shot leaves a hit effect.
    AutoplayRun run("autoplay-owned", StartingAt(10));
    ASSERT_TRUE(run.PlayLevels(2));
    const LevelSeen& l = run.Levels()[0];
    ASSERT_TRUE(l.screenShown);
    EXPECT_FALSE(l.destroyedOwned) << "a destroyed object outlived its frame";
    EXPECT_LT(l.owned, l.takenIn) << "pickups, gates, eaten enemies and effects went";
    ASSERT_GT(l.hitEffectsKept, 0u) << "no hit effect was seen";
    EXPECT_EQ(l.hitEffectsShown, 0u) << "seconds after the last hit";
    EXPECT_EQ(l.hitEffects, l.hitEffectsKept) << "effects that neither ended nor were kept for the next hit";
}

// Level 1 played with a snake far longer than the finish row's 64 holes: the row fills at the pace of
// a short snake's finish, then the last piece takes the rest several parts a shot, so that it is done
// within eight seconds of the first part it takes at any length; every part lands, and the win pays
// the last piece's multiplier, where the last part landed.
TEST(Autoplay, ALongSnakesFinishEndsSoonAfterTheRowFillsAndLandsEveryPart) {
    constexpr int kLength = 2000;
    constexpr int kRowHoles = 64, kHolesBeforeTheLastPiece = 34;
    AutoplayRun run("autoplay-long-finish",
                    [](engine::SettingsStore& store) { store.SetInt("Length", kLength); });
    engine::Engine& e = run.E();
    auto landings = [&] {
        const auto& played = e.GetAudio().Played();
        auto it = played.find(game::sounds::kFinishShot);
        return it == played.end() ? 0 : it->second;
    };
    int partsAtFinish = 0;
    double lastPiece = -1, rowFull = -1, won = -1;
    const bool left = run.PlayUntil(
        [&] {
            if (run.Levels().size() > 1) return true;
            const double now = e.GetTime().time;
            if (const game::SnakeController* p = game::links::Player) {
                const int parts = static_cast<int>(p->segments.size()) + 1;
                if (p->isMovingForwardAutomatically && !p->isShootingHead) partsAtFinish = parts;
                const int shot = p->isShootingHead ? partsAtFinish - parts : 0;
                if (shot > kHolesBeforeTheLastPiece && lastPiece < 0) lastPiece = now;
                if (shot >= kRowHoles && rowFull < 0) rowFull = now;
            }
            if (!run.WinLines().empty() && won < 0) won = now;
            return false;
        },
        60 * 400);
    ASSERT_TRUE(left) << "the level never ended";
    ASSERT_GE(partsAtFinish, kLength) << "the snake lost parts on the way";
    ASSERT_GE(won, 0) << "no win";
    ASSERT_GE(lastPiece, 0);
    EXPECT_LE(won - lastPiece, 8.0) << "the last piece took its first part at " << lastPiece
                                    << " s, the win came at " << won << " s";
    EXPECT_LE(won - rowFull, 4.0) << "the row was full at " << rowFull << " s, the win came at " << won
                                  << " s";
    EXPECT_EQ(landings(), partsAtFinish) << "parts that never landed";
    EXPECT_EQ(run.WinLines(), (std::vector<std::string>{"WON__10"}));
    EXPECT_EQ(run.Levels()[0].ground, 10);
}

TEST(Autoplay, TwelveLevelsInARowAdvanceBothCountersPayInAndLogEachStartAndWin) {
    // At 30 frames a second, as on a slow phone: half the frames of the runs above.
    AutoplayRun run("autoplay-twelve", {}, 1.0f / 30.0f);
    ASSERT_TRUE(run.PlayLevels(13)) << "events seen: " << testing::PrintToString(run.LevelEvents());

    std::vector<std::string> events{"Splash"};
    for (int i = 0; i < 12; ++i) {
        const LevelSeen& l = run.Levels()[static_cast<size_t>(i)];
        SCOPED_TRACE("level " + Str(i + 1) + " (" + l.scene + ")");
        if (i < 10)
            EXPECT_EQ(l.scene, "Level" + Str(i + 1));
        else
            EXPECT_TRUE(IsReplayedScene(l.scene)) << "from the eleventh on, a draw of the fifth to ninth";
        EXPECT_EQ(l.currentLevel, i);
        EXPECT_EQ(l.level, i + 1);
        EXPECT_TRUE(l.screenShown);
        EXPECT_TRUE(l.confetti);
        ExpectPaidIn(l);
        events.push_back("Level_Started_" + Str(i + 1));
        events.push_back("Level_Completed_" + Str(i));
    }
    EXPECT_EQ(run.Levels()[12].currentLevel, 12);
    EXPECT_EQ(run.Levels()[12].level, 13);
    EXPECT_EQ(run.WinLines().size(), 12u);
    EXPECT_EQ(run.LevelEvents(), events);
    // What was paid in went partly into upgrades: both were bought along the way.
    EXPECT_GT(run.Store().GetInt("LengthLevel", 1), 1);
    EXPECT_GT(run.Store().GetInt("IncomeLevel", 1), 1);
}

// The first level's win, where the autopilot takes the rewarded multiplier: the player watches the
// ad to its end and closes it, and only then sees the coins fly in for five times the offer, and
// only after them does the next level load. The payout is stored once, at the reward.
TEST(Autoplay, TheRewardedMultiplierShowsItsCoinsOnceItsAdHasClosedAndLoadsAfterThem) {
    AutoplayRun run("autoplay-reward");
    sdk::DesktopAds& ads = run.GetSession().StandIns().GetDesktopAds();
    struct Seen {
        bool adUp = false, coins = false;
        int stored = 0, shown = 0;
    };
    std::vector<Seen> frames; // from the level-complete screen to the loading scene
    auto reached = [&] {
        const auto* screen = game::links::CompletedPanel.Get();
        if (run.Levels().empty() || (frames.empty() && (!screen || !screen->Object().ActiveInHierarchy())))
            return false;
        if (!screen) return true; // the level is gone
        const auto ad = ads.FullScreen();
        const auto* money = game::links::Money.Get();
        frames.push_back({ad && ad->format == sdk::AdFormat::Rewarded,
                          screen->moneySpawnerUI && screen->moneySpawnerUI->ActiveSelf(),
                          run.Store().GetInt("Money", 0), money ? money->tempMoney : -1});
        return false;
    };
    ASSERT_TRUE(run.PlayUntil(reached, kFramesPerLevel));
    ASSERT_TRUE(run.PlayUntil([&] { return run.Levels().size() >= 2; }, 600));
    const LevelSeen& won = run.Levels()[0];
    const int before = won.moneyBefore, paid = 5 * won.offer;
    ASSERT_GT(won.offer, 0);

    const auto firstAd = std::find_if(frames.begin(), frames.end(), [](const Seen& f) { return f.adUp; });
    ASSERT_NE(firstAd, frames.end()) << "no rewarded ad was shown";
    const auto closed = std::find_if(firstAd, frames.end(), [](const Seen& f) { return !f.adUp; });
    ASSERT_NE(closed, frames.end()) << "the rewarded ad never closed";
    // Stored once, while the ad was up; never again.
    int changes = 0;
    for (size_t i = 1; i < frames.size(); ++i) changes += frames[i].stored != frames[i - 1].stored;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ((closed - 1)->stored, before + paid) << "the reward was not stored before the ad closed";
    EXPECT_EQ(won.moneyAfter, before + paid);
    // Behind the ad, nothing moved on the screen.
    EXPECT_EQ(std::count_if(frames.begin(), closed, [](const Seen& f) { return f.coins; }), 0)
        << "frames with coins flying behind the ad";
    EXPECT_EQ(std::count_if(frames.begin(), closed, [&](const Seen& f) { return f.shown != before; }), 0)
        << "frames with the balance shown moving behind the ad";
    // After it, the coins fly and bring the whole payout into view before the level goes.
    EXPECT_TRUE(std::any_of(closed, frames.end(), [](const Seen& f) { return f.coins; }));
    EXPECT_LT(closed->shown, before + paid) << "the payout was in view before a coin arrived";
    EXPECT_EQ(frames.back().shown, before + paid);
    EXPECT_GT(frames.end() - closed, 60) << "the next level loaded as the ad closed";
}

// The level-complete screen's balance row reads as the money label does: the balance before the
// payout, then each coin's part as it lands, and the stored balance once all have.
TEST(Autoplay, TheLevelCompleteBalanceRowFollowsTheCoinsPayingIn) {
    AutoplayRun run("autoplay-balance-row", [](engine::SettingsStore& store) {
        StartingAt(1)(store);
        store.SetInt("Money", 120);
    });
    std::vector<std::pair<std::string, std::string>> frames; // the row and the money label
    auto reached = [&] {
        const auto* screen = game::links::CompletedPanel.Get();
        const auto* money = game::links::Money.Get();
        if (!screen || !money) return !frames.empty(); // the level is gone
        if (!screen->Object().ActiveInHierarchy() || !screen->tempMoneyText) return false;
        const auto* label = money->GetComponent<engine::TextWidget>();
        frames.emplace_back(screen->tempMoneyText->text, label ? label->text : "?");
        return false;
    };
    ASSERT_TRUE(run.PlayUntil(reached, kFramesPerLevel));
    ASSERT_TRUE(run.PlayUntil([&] { return run.Levels().size() >= 2; }, 600));
    const LevelSeen& won = run.Levels()[0];
    ASSERT_GT(won.moneyAfter, 120);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().first, Str(won.moneyBefore)) << "the row does not start at the balance";
    int apart = 0;
    for (const auto& [row, label] : frames) apart += row != label;
    EXPECT_EQ(apart, 0) << "frames with the balance row and the money label apart, of " << frames.size();
    EXPECT_EQ(frames.back().first, Str(won.moneyAfter)) << "the row does not end at the stored balance";
}

// The coins of Level1's complete screen, played through the game's sounds and mixer when they paid in.
TEST(Autoplay, TheCoinsOfALevelCompleteSoundTogetherAsLoudAsOneEffectAndPeakBelowMinus3dB) {
    AutoplayRun run("autoplay-coins");
    ASSERT_TRUE(run.PlayLevels(2));
    const std::vector<double>& coins = run.Levels()[0].coinSounds;
    ASSERT_GE(coins.size(), 10u) << "the coins did not pay in";

    audio_test::GameAudio heard;
    std::vector<std::pair<std::string_view, double>> plays;
    for (double at : coins) plays.emplace_back(game::sounds::kCoinsPayIn, at - coins.front());
    const std::vector<float> shower = heard.Mix(plays);
    const double effects = heard.MedianLoudness();
    const double together = audio_test::LoudnessDb(shower, engine::Audio::kSampleRate);
    EXPECT_LE(audio_test::PeakDb(shower), -3.0);
    EXPECT_NEAR(together, effects, audio_test::kFewDb) << "the other effects: " << effects << " dBFS";
}

enum class Moment { OnTheStartScreen, MidRun, OnTheCompleteScreen, OnTheFailedScreen };

struct ReloadCase {
    const char* name;
    int level; // a level without enemies: no snake controller is left once the player's goes
    Moment moment;
};

void PrintTo(const ReloadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReloadKey : public testing::TestWithParam<ReloadCase> {};

// R reloads the level scene at any moment of it, whether or not a snake's controller is left.
TEST_P(ReloadKey, ReloadsTheLevelAtAnyMomentOfIt) {
    const ReloadCase& c = GetParam();
    const std::string scene = "Level" + Str(c.level);
    AutoplayRun run(std::string("reload-") + c.name, [&](engine::SettingsStore& store) {
        store.SetInt("Current_Level", c.level - 1);
        store.SetInt("Level", c.level);
    });
    using game::SnakeController;
    auto running = [&] { return game::links::Player && game::links::Player->canMove; };
    ASSERT_TRUE(
        run.PlayUntil([&] { return run.E().GetScenes().ActiveName() == scene && game::links::Player; }, 600));
    switch (c.moment) {
    case Moment::OnTheStartScreen:
        break;
    case Moment::MidRun:
        ASSERT_TRUE(run.PlayUntil(running, 600));
        break;
    case Moment::OnTheCompleteScreen:
        ASSERT_TRUE(run.PlayUntil(
            [&] {
                return !game::links::Player && game::links::CompletedPanel &&
                       game::links::CompletedPanel->Object().ActiveInHierarchy();
            },
            kFramesPerLevel));
        break;
    case Moment::OnTheFailedScreen:
        ASSERT_TRUE(run.PlayUntil(running, 600));
        game::links::Player->GameOver(); // as an obstacle at the head does
        ASSERT_TRUE(run.PlayUntil([&] { return !game::links::Player; }, 2));
        break;
    }
    ASSERT_EQ(run.E().GetScenes().ActiveName(), scene);
    run.E().ActiveScene().CreateObject("BeforeTheKey");
    run.Press(engine::Key::R);
    EXPECT_EQ(run.E().GetScenes().ActiveName(), scene);
    EXPECT_EQ(run.E().ActiveScene().FindByName("BeforeTheKey"), nullptr) << "the scene was not loaded again";
    ASSERT_TRUE(game::links::Player);
    EXPECT_FALSE(game::links::Player->canMove) << "the level starts over";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ReloadKey,
    testing::Values(ReloadCase{"Level3OnTheStartScreen", 3, Moment::OnTheStartScreen},
                    ReloadCase{"Level3MidRun", 3, Moment::MidRun},
                    ReloadCase{"Level3OnTheCompleteScreen", 3, Moment::OnTheCompleteScreen},
                    ReloadCase{"Level4OnTheCompleteScreen", 4, Moment::OnTheCompleteScreen},
                    ReloadCase{"Level3OnTheFailedScreen", 3, Moment::OnTheFailedScreen}),
    [](const auto& info) { return std::string(info.param.name); });

// Sixty levels in a row from a fresh folder, as `--autoplay --levels 60` plays them: every level comes
// up with its counters, the level line of its run of ten, the README's prices and values, and a
// balance that is to the coin what was paid in less what was bought; every win offers the README's
// base reward plus the income, times the piece's multiplier, and pays that or five times it.
TEST(Autoplay, SixtyLevelsKeepTheCountersOffersPricesLineAndBalanceRight) {
    AutoplayRun run("autoplay-sixty");
    ASSERT_TRUE(run.PlayLevels(61)) << "events seen: " << testing::PrintToString(run.LevelEvents());
    const auto offers = run.OfferLines();
    const auto wins = run.WinLines();
    ASSERT_EQ(wins.size(), 60u) << "every level won, none lost";
    ASSERT_EQ(offers.size(), 60u);

    std::vector<std::string> events{"Splash"};
    int paid = 0, bought = 0;
    for (int i = 0; i < 60; ++i) {
        const LevelSeen& l = run.Levels()[static_cast<size_t>(i)];
        const int n = i + 1;
        SCOPED_TRACE("level " + Str(n) + " (" + l.scene + ")");
        EXPECT_EQ(l.currentLevel, i);
        EXPECT_EQ(l.level, n);
        EXPECT_EQ(l.money, paid - bought) << "the balance as the level came up";
        EXPECT_EQ(l.length, economy::Value(0, l.lengthLevel));
        EXPECT_EQ(l.income, economy::Value(1, l.incomeLevel));
        EXPECT_EQ(l.prices, (std::vector<std::string>{Str(economy::Price(0, l.lengthLevel)),
                                                      Str(economy::Price(1, l.incomeLevel))}));

        // The line shows the ten levels of this one's run, those up to it marked, filling to it.
        ASSERT_EQ(l.circleNumbers.size(), 10u);
        const int first = i / 10 * 10, reached = n - first;
        for (int c = 0; c < 10; ++c) EXPECT_EQ(l.circleNumbers[static_cast<size_t>(c)], Str(first + c + 1));
        EXPECT_EQ(l.marks, reached);
        ASSERT_GT(l.fillAmounts.size(), static_cast<size_t>(reached));
        EXPECT_EQ(l.fillTarget, l.fillAmounts[static_cast<size_t>(reached)]);
        EXPECT_GE(l.fill, l.fillAmounts[static_cast<size_t>(reached - 1)]);
        EXPECT_LE(l.fill, l.fillTarget);

        ASSERT_TRUE(l.screenShown);
        const int base = l.incomeAtWin + economy::BaseReward(n);
        EXPECT_EQ(offers[static_cast<size_t>(i)], "OFFERING MONEY: " + Str(base) + " * " + Str(l.ground));
        EXPECT_EQ(wins[static_cast<size_t>(i)], "WON__" + Str(l.ground));
        EXPECT_EQ(l.offer, base * l.ground);
        EXPECT_TRUE(l.paid == l.offer || l.paid == 5 * l.offer) << "paid " << l.paid << " for " << l.offer;
        paid += l.paid;
        bought += l.bought;
        events.push_back("Level_Started_" + Str(n));
        events.push_back("Level_Completed_" + Str(i));
    }
    const LevelSeen& next = run.Levels()[60];
    EXPECT_EQ(next.currentLevel, 60);
    EXPECT_EQ(next.level, 61);
    EXPECT_EQ(next.money, paid - bought);
    EXPECT_EQ(run.Store().GetInt("Money", 0), paid - bought - next.bought + next.paid);
    EXPECT_EQ(run.LevelEvents(), events);
    EXPECT_EQ(run.MoneyOddities(), std::vector<std::string>{});
}
