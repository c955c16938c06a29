// The game's links: set by their components as a level comes up, null for every later game in the
// process once the session that made them has closed.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/AnalyticsLogger.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/FollowHead.hpp"
#include "game/snake/SnakeController.hpp"
#include "tests/app/StartScreen.hpp"

namespace {

using namespace game;
using start_screen::StartScreen;

// Where a link points: the scene its component is in, or "" for none.
template <class T> std::string SceneOf(const engine::Ref<T>& link) {
    return link ? link->Object().GetScene()->Name() : std::string();
}

TEST(Links, PointAtTheLevelsOwnPartsAndTheServicesThatSurviveLoadsThenReadNullOnceTheGameHasClosed) {
    {
        StartScreen s;
        EXPECT_EQ(SceneOf(links::Player), "Level1");
        EXPECT_EQ(SceneOf(links::Money), "Level1");
        EXPECT_EQ(SceneOf(links::Upgrades), "Level1");
        EXPECT_EQ(SceneOf(links::CameraRig), "Level1");
        EXPECT_EQ(SceneOf(links::Ads), "DontDestroyOnLoad");
        EXPECT_NE(SceneOf(links::Analytics), "");
        EXPECT_NE(SceneOf(links::Haptics), "");
    }
    EXPECT_EQ(links::Player.Get(), nullptr);
    EXPECT_EQ(links::Money.Get(), nullptr);
    EXPECT_EQ(links::Upgrades.Get(), nullptr);
    EXPECT_EQ(links::CompletedPanel.Get(), nullptr);
    EXPECT_EQ(links::FailedPanel.Get(), nullptr);
    EXPECT_EQ(links::DecisionPanel.Get(), nullptr);
    EXPECT_EQ(links::LevelBar.Get(), nullptr);
    EXPECT_EQ(links::LineBar.Get(), nullptr);
    EXPECT_EQ(links::Pointer.Get(), nullptr);
    EXPECT_EQ(links::Bubble.Get(), nullptr);
    EXPECT_EQ(links::PlusTexts.Get(), nullptr);
    EXPECT_EQ(links::Tutorial.Get(), nullptr);
    EXPECT_EQ(links::CameraRig.Get(), nullptr);
    EXPECT_EQ(links::Haptics.Get(), nullptr);
    EXPECT_EQ(links::Ads.Get(), nullptr);
    EXPECT_EQ(links::Analytics.Get(), nullptr);
    EXPECT_EQ(links::RemoteConfig.Get(), nullptr);
}

} // namespace
