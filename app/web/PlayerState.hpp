#pragma once
// What the browser test reads of the player from the page (snakedash_player): the
// page has no dump of its own at exit, and the store lives in the page's memory.
#include <string>

namespace engine {
class Engine;
class GlWindow;
} // namespace engine

namespace app::web {

// JSON: the stored money and length level, whether the run has started and the head's x, and the
// length upgrade's card in CSS pixels from the canvas's top left ([left, top, width, height]) while
// it is on screen; and every button on screen the same way, by its operation (":" and its argument
// when that is not 0), the last of each name.
std::string PlayerState(engine::Engine& engine, const engine::GlWindow& window);

} // namespace app::web
