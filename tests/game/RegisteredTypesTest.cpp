// Every game component type registers beside its class, so an engine made
// without any game set-up still builds each by the name scene files use, with
// the operations that delayed calls, buttons and clip events name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AdsShowcase.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/SceneObject.hpp"
#include "game/level/ConfettiSensor.hpp"
#include "game/level/FinishGroundColorChanger.hpp"
#include "game/level/FinishLine.hpp"
#include "game/level/GateObstacle.hpp"
#include "game/level/LevelEndSpawner.hpp"
#include "game/level/LookAtMainCamera.hpp"
#include "game/level/MakePlayerMoveToCenter.hpp"
#include "game/level/PlusBodyPart.hpp"
#include "game/level/PlusTextsManager.hpp"
#include "game/level/SetTextureSeamlessly.hpp"
#include "game/level/SnakeAnimPositioner.hpp"
#include "game/level/TutorialBox.hpp"
#include "game/level/TutorialBoxSensor.hpp"
#include "game/progress/CompletedPanelManager.hpp"
#include "game/progress/CountDownTimer.hpp"
#include "game/progress/DecisionPanelManager.hpp"
#include "game/progress/FailedPanelManager.hpp"
#include "game/progress/LineLevelProgressBar.hpp"
#include "game/progress/LoadingController.hpp"
#include "game/progress/MoneyImageMoving.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/progress/PointerChoose.hpp"
#include "game/progress/ProgressBar.hpp"
#include "game/progress/SettingsPanel.hpp"
#include "game/progress/SplashController.hpp"
#include "game/progress/TalkBubble.hpp"
#include "game/progress/UpgradablesManager.hpp"
#include "game/progress/UpgradeForFreeButton.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/AnalyticsLogger.hpp"
#include "game/services/ConsentManager.hpp"
#include "game/services/RemoteConfigLoader.hpp"
#include "game/services/ServiceStartup.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/snake/BodyCountTextSnake.hpp"
#include "game/snake/BodyPart.hpp"
#include "game/snake/CameraPullBack.hpp"
#include "game/snake/EnemySensor.hpp"
#include "game/snake/FollowHead.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/ParabolicJump.hpp"
#include "game/snake/SnakeController.hpp"
#include "game/snake/SnakeHolder.hpp"
#include "game/snake/TransparentSensorEnemyStop.hpp"
#include "tests/TestContext.hpp"

namespace {

// One row of the expected table: what scene files call the type, what can be invoked on it by
// name, and how to reach the same type through its C++ class. The test compares what the name
// built with what the class leads to.
struct Registered {
    std::string name;
    // In name order; "(int)" marks an operation that takes the caller's argument.
    std::vector<std::string> operations;
    // Gives the registry's own entry for the class, by reference, so that the test can compare
    // addresses.
    std::function<const engine::ComponentType&(engine::ComponentRegistry&)> typeOf;
};

// Makes the row for class T. The name is written by hand because it may differ from the class:
// AnalyticsLogger is "AnalyticsImp" in scene files. Leaving out the operations claims that the
// type has none, which is checked like any other list.
template <class T> Registered Type(std::string name, std::vector<std::string> operations = {}) {
    // The lambda spells out its reference return type; deduced, it would return a copy, and typeOf
    // would hand back a reference to a temporary already gone.
    return {std::move(name), std::move(operations),
            [](engine::ComponentRegistry& r) -> const engine::ComponentType& { return r.Get<T>(); }};
}

// The test walks this table twice, to write the scene and then to check it, pairing row i with
// root object i. A new component type needs a row here or it goes unchecked.
const std::vector<Registered>& Expected() {
    using namespace game;
    // Built on the first call and kept, so references to its rows stay valid over later calls.
    static const std::vector<Registered> all = {
        Type<SnakeController>("SnakeController",
                              {"ColorEnemies", "GameOver", "Grow", "SetPlayerFree", "StopEnemy"}),
        Type<HeadOfSnake>("HeadOfSnake", {"MoveBackDown"}),
        Type<SnakeHolder>("SnakeHolder", {"SetPlayerFree"}),
        Type<EnemySensor>("EnemySensor"),
        Type<TransparentSensorEnemyStop>("TransparentSensorEnemyStop"),
        Type<BodyPart>("BodyPart"),
        Type<BodyCountTextSnake>("BodyCountTextSnake"),
        Type<FollowHead>("FollowHead"),
        Type<CameraPullBack>("CameraPullBack"),
        Type<GateObstacle>("GateObstacle"),
        Type<PlusBodyPart>("PlusBodyPart"),
        Type<PlusTextsManager>("PlusTextsManager"),
        Type<ParabolicJump>("ParabolicJump"),
        Type<LevelEndSpawner>("LevelEndSpawner"),
        Type<FinishLine>("FinishLine"),
        Type<FinishGroundColorChanger>("FinishGroundColorChanger"),
        Type<ConfettiSensor>("ConfettiSensor"),
        Type<MakePlayerMoveToCenter>("MakePlayerMoveToCenter"),
        Type<SnakeAnimPositioner>("SnakeAnimPositioner"),
        Type<TutorialBox>("TutorialBox", {"HideTutorialBox"}),
        Type<TutorialBoxSensor>("TutorialBoxSensor"),
        Type<LookAtMainCamera>("LookAtMainCamera"),
        Type<SetTextureSeamlessly>("SetTextureSeamlessly"),
        Type<MoneyManager>("MoneyManager"),
        Type<UpgradablesManager>("UpgradablesManager", {"TryToUpgrade(int)"}),
        Type<UpgradeForFreeButton>("UpgradeForFreeButton", {"HandleReward", "PressedButtonForUpgrade(int)"}),
        Type<SettingsPanel>("SettingsPanel", {"Close", "ShowOrHide", "SwitchSound", "SwitchVibration"}),
        Type<CompletedPanelManager>("CompletedPanelManager", {"ClickedContinue", "ClickedMultiplier",
                                                              "EnablePanel", "HandleReward", "LoadNewLevel"}),
        Type<MoneyImageMoving>("MoneyImageMoving", {"MoveTowardsMoneyIcon", "StartLoadingNewLevel"}),
        Type<PointerChoose>("PointerChoose"),
        Type<FailedPanelManager>("FailedPanelManager", {"ClickedRetry", "EnablePanel"}),
        Type<DecisionPanelManager>("DecisionPanelManager", {"EnableTimer"}),
        Type<CountDownTimer>("CountDownTimer"),
        Type<ProgressBar>("ProgressBar"),
        Type<LineLevelProgressBar>("LineLevelProgressBar"),
        Type<TalkBubble>("TalkBubble"),
        Type<SplashController>("SplashController"),
        Type<LoadingController>("LoadingController"),
        Type<VibrationManager>("VibrationManager", {"CanVibrate", "Vibr_Error", "Vibr_SoftImpact"}),
        Type<AdsManager>("AdsManager",
                         {"CloseBannerAd", "CloseBigBannerAd", "DestroyAppOpenAd", "DestroyInterAd",
                          "DestroyRewardAd", "LoadAppOnenAd", "LoadInterstitialAd", "LoadRewardAd",
                          "LogResponseInfo", "LogRewardResponseInfo", "REDDOG", "RequestBanner",
                          "RequestBigBanner", "ShowAppOpenAd", "ShowInterstitialAd"}),
        Type<AnalyticsLogger>("AnalyticsImp"),
        Type<RemoteConfigLoader>("RemoteConfigScript"),
        Type<ServiceStartup>("FirebaseMngr"),
        Type<ConsentManager>("GDPRScript", {"LoadConsentForm"}),
        Type<app::AdsShowcase>("AdsShowcase", {"RewardGranted"}),
    };
    return all;
}

// Writes a type's operations in the table's notation, in the order the type holds them:
// UpgradeForFreeButton gives "HandleReward" and "PressedButtonForUpgrade(int)". With the suffix,
// an operation that gains or loses its argument fails the comparison even though its name is
// unchanged.
std::vector<std::string> OperationsOf(const engine::ComponentType& type) {
    std::vector<std::string> out;
    for (const auto& [name, op] : type.operations) out.push_back(op.takesInt ? name + "(int)" : name);
    return out;
}

} // namespace

TEST(RegisteredTypes, ASceneNamingEachGameTypeBuildsItWithItsOperationsOnAPlainEngine) {
    // No session: nothing registers the game's types but the types themselves.
    testing_support::TestContext runner;
    engine::Engine& e = runner.GetEngine();
    // Authored inactive, so that no hook runs on objects that lack what the components look for.
    nlohmann::json doc = {{"objects", nlohmann::json::array()}};
    // For FinishLine this appends {"name": "FinishLine", "active": false, "components": [{"type":
    // "FinishLine"}]}; the extra braces round the type make the one-element array.
    for (const Registered& r : Expected())
        doc["objects"].push_back({{"name", r.name}, {"active", false}, {"components", {{{"type", r.name}}}}});
    // Declared after the runner, so it is destroyed first, while the engine it was given still
    // exists.
    engine::Scene scene(e, "Types", -1, false);
    engine::SceneLoader(e, "types.json").BuildScene(doc, scene);

    // The loop indexes both lists with one counter, so a missing object has to end the test here,
    // before anything is read past the end.
    ASSERT_EQ(scene.Roots().size(), Expected().size());
    for (size_t i = 0; i < Expected().size(); ++i) {
        const Registered& r = Expected()[i];
        SCOPED_TRACE(r.name);
        const engine::SceneObject& object = *scene.Roots()[i];
        // Fatal, because the next line takes component 0, and a name that built nothing would
        // leave none to take.
        ASSERT_EQ(object.Components().size(), 1u);
        const engine::ComponentType& built = object.Components()[0]->Type();
        // Compares addresses, not contents: the left side was reached through the name, the right
        // through the class, and both must be the same registry entry. Equal names alone would not
        // show that, since another class could carry the same one.
        EXPECT_EQ(&built, &r.typeOf(e.Registry())) << "the name builds another class";
        EXPECT_EQ(built.name, r.name);
        // Whole lists are compared, so an operation added, dropped or renamed without a change to
        // its row fails here.
        EXPECT_EQ(OperationsOf(built), r.operations);
    }
}
