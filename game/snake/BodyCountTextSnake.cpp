#include "game/snake/BodyCountTextSnake.hpp"

#include "engine/core/Format.hpp"

namespace game {

void BodyCountTextSnake::UpdateBodyCountText(int count) {
    if (countText) countText->text = engine::FormatInt(count);
}

} // namespace game
