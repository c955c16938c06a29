#include "game/GameComponents.hpp"

#include "engine/core/ComponentRegistry.hpp"
#include "game/level/GateObstacle.hpp"
#include "game/level/PlusBodyPart.hpp"
#include "game/level/PlusTextsManager.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/snake/BodyCountTextSnake.hpp"
#include "game/snake/BodyPart.hpp"
#include "game/snake/EnemySensor.hpp"
#include "game/snake/FollowHead.hpp"
#include "game/snake/HeadOfSnake.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& r) {
    // The snake.
    r.Register<SnakeController>("SnakeController")
        .Op("StopEnemy", &SnakeController::StopEnemy)
        .Op("ColorEnemies", &SnakeController::ColorEnemies)
        .Op("Grow", &SnakeController::Grow);
    r.Register<HeadOfSnake>("HeadOfSnake");
    r.Register<EnemySensor>("EnemySensor");
    r.Register<BodyPart>("BodyPart");
    r.Register<BodyCountTextSnake>("BodyCountTextSnake");
    r.Register<FollowHead>("FollowHead");

    // Track objects.
    r.Register<GateObstacle>("GateObstacle");
    r.Register<PlusBodyPart>("PlusBodyPart");
    r.Register<PlusTextsManager>("PlusTextsManager");

    // Services.
    r.Register<VibrationManager>("VibrationManager")
        .Op("Vibr_SoftImpact", &VibrationManager::Vibr_SoftImpact)
        .Op("Vibr_Error", &VibrationManager::Vibr_Error)
        .Op("CanVibrate", &VibrationManager::CanVibrate);
}

} // namespace game
