/*
 * Writes a snake's count into its label; without an assigned countText the update does nothing.
 */
#include "game/snake/BodyCountTextSnake.hpp"

#include "engine/core/Format.hpp"

namespace game {

const engine::AutoRegistration BodyCountTextSnake::registration{
    [](engine::ComponentRegistry& r) { r.Register<BodyCountTextSnake>("BodyCountTextSnake"); }};

void BodyCountTextSnake::UpdateBodyCountText(int count) {
    if (countText) countText->text = engine::FormatInt(count);
}

} // namespace game
