#pragma once
// A level-like scene document built from the game's templates: one ground strip
// under the snake and the track, the player's snake (its length comes from the
// stored "Length") at the start, enemy snakes of ten in lanes ahead of it, and
// from kTrackStart on rows of gate pairs, obstacles and pickups. Nothing stops
// the enemies. A benchmark that keeps the player's length steady moves every
// snake back before the player reaches the track.
#include <string>

#include <nlohmann/json.hpp>

namespace bench {

inline constexpr float kTrackStart = 120;

inline nlohmann::json LevelScene(int segments, int enemies) {
    using nlohmann::json;
    json objects = json::array();
    const float back = static_cast<float>(segments) + 10, front = 4000;
    objects.push_back({{"template", "Ground"},
                       {"name", "Ground"},
                       {"position", {0, -0.5, (front - back) / 2}},
                       {"scale", {8, 1, front + back}}});
    objects.push_back(
        {{"name", "Player"},
         {"components",
          {{{"type", "SnakeController"}, {"headPrefab", "SnakeHead"}, {"segmentPrefab", "SnakeSegment"}},
           {{"type", "LevelOutcome"}}}}});
    for (int k = 0; k < 20; ++k) {
        objects.push_back(
            {{"template", "GateGroup"},
             {"name", "Gates" + std::to_string(k)},
             {"position", {0, 0, kTrackStart + 5 + 12 * k}},
             {"overrides",
              {{"GateLeft:GateObstacle.value", 1 + k % 5}, {"GateRight:GateObstacle.value", -1 - k % 3}}}});
        objects.push_back({{"template", "Obstacle"},
                           {"name", "Obstacle" + std::to_string(k)},
                           {"position", {(k * 7 % 5 - 2) * 1.5, 0.5, kTrackStart + 11 + 12 * k}}});
    }
    for (int k = 0; k < 40; ++k)
        objects.push_back({{"template", "Pickup"},
                           {"name", "Pickup" + std::to_string(k)},
                           {"position", {(k % 5 - 2) * 1.2, 0.5, kTrackStart + 6 * k}}});
    for (int k = 0; k < enemies; ++k)
        objects.push_back({{"name", "EnemySnake" + std::to_string(k)},
                           {"position", {(k * 3 % 7 - 3) * 0.9, 0.6, 20 + 4 * k}},
                           {"components",
                            {{{"type", "SnakeController"},
                              {"headPrefab", "SnakeHead"},
                              {"segmentPrefab", "SnakeSegment"},
                              {"enemySensorPrefab", "EnemySensor"},
                              {"bodyPartCountsAtStart", 10},
                              {"stopEnemyAfterSeconds", 1e6},
                              {"enemyGoodColor", "EnemyGood"},
                              {"enemyBadColor", "EnemyBad"},
                              {"badColor", "#E4572E"},
                              {"badColorDark", "#9B2C12"},
                              {"goodColor", "#5BC0EB"},
                              {"goodColorDark", "#1D7EA8"}}}}});
    return {{"objects", objects}};
}

} // namespace bench
