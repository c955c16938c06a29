/*
 * Builds a snapshot of the game as one JSON string, from the settings store, the linked player and
 * a walk over the engine's buttons.
 */
#include "app/web/PlayerState.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/host/GlWindow.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectLayout.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/SnakeController.hpp"

namespace app::web {

std::string PlayerState(engine::Engine& engine, const engine::GlWindow& window) {
    const engine::SettingsStore& store = engine::Settings(engine);
    nlohmann::json j = {{"money", store.GetInt("Money", 0)}, {"lengthLevel", store.GetInt("LengthLevel", 1)}};
    // With no player linked, canMove and headX are left out rather than set to a default, so a
    // reader must allow for their absence.
    if (game::SnakeController* player = game::links::Player) {
        j["canMove"] = player->canMove;
        if (player->head) j["headX"] = player->head->GetTransform().Position().x;
    }
    // One factor serves both axes: a window 400 wide with 800 drawable pixels gives 0.5.
    const float toCss = static_cast<float>(window.Width()) / static_cast<float>(window.DrawableWidth());
    const float high = static_cast<float>(window.DrawableHeight());
    // Starts as an object because a default json value is null, which "buttons" would then hold
    // when no button is on screen.
    nlohmann::json buttons = nlohmann::json::object();
    for (engine::Button* b : engine.FindObjectsOfType<engine::Button>()) {
        const auto* layout = b->GetComponent<engine::RectLayout>();
        if (!layout || !b->Object().ActiveInHierarchy()) continue;
        const engine::Rect r = layout->ScreenRect(); // drawable pixels, y up
        // The top edge comes from max.y because y is flipped: at height 1600 and factor 0.5, a
        // max.y of 1500 gives top 50.
        const nlohmann::json box = {r.min.x * toCss, (high - r.max.y) * toCss, r.Size().x * toCss,
                                    r.Size().y * toCss};
        if (b->operation == "TryToUpgrade" && b->argument == 0) j["lengthCard"] = box;
        buttons[b->operation + (b->argument != 0 ? ":" + std::to_string(b->argument) : "")] = box;
    }
    j["buttons"] = buttons;
    return j.dump();
}

} // namespace app::web
