#pragma once
// A level scene for snake tests, built from the game's real templates: a camera
// rig that follows the head, the haptics manager, a start panel and the
// player's snake controller, plus whatever objects a test adds. Steps frames
// with injected input through the engine stepper.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Session.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/shared/Links.hpp"
#include "game/snake/BodyCountTextSnake.hpp"
#include "game/snake/SnakeController.hpp"
#include "tests/TempFolder.hpp"

namespace snake_test {

using nlohmann::json;

using testing_support::FreshDir;
using testing_support::TempFolder;

inline app::RunOptions OptionsFor(const std::string& dataDir, float dt = 1.0f / 60.0f) {
    app::RunOptions o;
    o.dataDir = dataDir;
    o.dt = dt;
    return o;
}

// A case's description as a test name.
inline std::string CaseName(std::string what) {
    for (char& ch : what)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return what;
}

// The names of the events the analytics SDK wrote to dataDir, in order.
inline std::vector<std::string> AnalyticsNames(const std::string& dataDir) {
    std::vector<std::string> names;
    std::ifstream in(dataDir + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) names.push_back(json::parse(line)["name"]);
    return names;
}

// A box-collider object centred at `at`; a trigger on request.
inline json Box(const std::string& name, engine::Vec3 at, engine::Vec3 size, int layer = 0,
                bool trigger = false) {
    return {{"name", name},
            {"layer", layer},
            {"position", {at.x, at.y, at.z}},
            {"components",
             json::array(
                 {{{"type", "BoxCollider"}, {"isTrigger", trigger}, {"size", {size.x, size.y, size.z}}}})}};
}

// A player controller and its level outcome; extra fields go over these.
inline json PlayerObject(json extra = json::object(), json outcomeExtra = json::object()) {
    json c = {{"type", "SnakeController"}, {"headPrefab", "SnakeHead"}, {"segmentPrefab", "SnakeSegment"}};
    c.update(extra);
    json outcome = {{"type", "LevelOutcome"}, {"startPanel", "StartPanel"}};
    outcome.update(outcomeExtra);
    return {{"name", "Player"}, {"components", json::array({c, outcome})}};
}

// An enemy controller at z, facing +z, with count parts.
inline json EnemyObject(const std::string& name, float z, int count, json extra = json::object()) {
    json c = {{"type", "SnakeController"},       {"headPrefab", "SnakeHead"},
              {"segmentPrefab", "SnakeSegment"}, {"enemySensorPrefab", "EnemySensor"},
              {"bodyPartCountsAtStart", count},  {"enemyGoodColor", "EnemyGood"},
              {"enemyBadColor", "EnemyBad"},     {"badColor", "#FF0000"},
              {"badColorDark", "#800000"},       {"goodColor", "#00FF00"},
              {"goodColorDark", "#008000"}};
    c.update(extra);
    return {{"name", name}, {"position", {0, 0, z}}, {"components", json::array({c})}};
}

struct SnakeWorld {
    TempFolder folder; // first, so it goes after the session has closed
    std::string data;
    app::Session session;

    // dt: the fixed frame time every Step takes.
    explicit SnakeWorld(const std::string& name, float dt = 1.0f / 60.0f)
        : folder(name), data(folder.Path()), session(OptionsFor(data, dt)) {}

    engine::Engine& E() { return session.GetEngine(); }
    engine::SettingsStore& Settings() { return engine::Settings(E()); }

    void Load(json extraObjects = json::array(), json player = PlayerObject()) {
        json objects = json::array(
            {{{"name", "Services"}, {"components", json::array({{{"type", "VibrationManager"}}})}},
             {{"name", "CameraRig"},
              {"components", json::array({{{"type", "FollowHead"}}})},
              {"children", json::array({{{"name", "Main Camera"},
                                         {"tag", "MainCamera"},
                                         {"position", {0, 8, -8}},
                                         {"rotation", {35, 0, 0}},
                                         {"components", json::array({{{"type", "Camera"}}})}}})}},
             {{"name", "StartPanel"}}});
        if (!player.is_null()) objects.push_back(player);
        for (auto& o : extraObjects) objects.push_back(o);
        E().GetScenes().LoadSceneFromDocument("SnakeTest", {{"objects", objects}}, "snake-test-scene");
    }

    void Step(bool held = false, float mouseX = 0) {
        engine::FrameInput in;
        in.pointerHeld = held;
        in.mouseX = mouseX;
        session.Stepper().Step(in);
    }
    void Steps(int n, bool held = false, float mouseX = 0) {
        for (int i = 0; i < n; ++i) Step(held, mouseX);
    }
    // Starts the run with one clear drag to the right.
    void StartRun() { Step(true, 1.0f); }

    game::SnakeController& Player() { return *game::links::Player; }
    engine::SceneObject& Named(const std::string& name) { return *E().ActiveScene().FindByName(name); }
    engine::Transform& Head() { return Player().head->GetTransform(); }
    std::string Label(game::SnakeController& c) {
        auto* label = c.head->GetComponentInChildren<game::BodyCountTextSnake>();
        return label && label->countText ? label->countText->text : "?";
    }
    size_t Count(game::SnakeController& c) { return c.segments.size(); }
    // The player's controller is freed at the end of the frame of the win or the loss: what its snake
    // had then is in its remains.
    bool PlayerGone() const { return game::links::Player == nullptr; }
    size_t PlayerCount() {
        if (game::links::Player) return Count(Player());
        auto& remains = game::SnakeController::PlayerRemains;
        return remains ? remains->segments.size() : 0;
    }
    std::string PlayerLabel() {
        if (game::links::Player) return Label(Player());
        auto& remains = game::SnakeController::PlayerRemains;
        auto* label = remains ? remains->bodyCountText.Get() : nullptr;
        return label && label->countText ? label->countText->text : "?";
    }

    std::vector<std::string> AnalyticsNames() { return snake_test::AnalyticsNames(data); }
    size_t LogCount(const std::string& line) { return E().GetLog().Count(line); }
};

// The materials of the renderers under a head, its own left out: its eyes' whites and pupils, sorted.
inline std::vector<std::string> EyeMaterials(engine::SceneObject& head) {
    std::vector<std::string> names;
    for (auto* r : head.GetComponentsInChildren<engine::MeshRenderer>())
        if (&r->Object() != &head) names.push_back(r->sharedMaterial ? r->sharedMaterial->name : "");
    std::sort(names.begin(), names.end());
    return names;
}

inline const std::vector<std::string> kEyes = {"EyePupil", "EyePupil", "EyeWhite", "EyeWhite"};

// The first controller in the scene that is not the player's.
inline game::SnakeController& EnemyOf(SnakeWorld& w) {
    for (auto* c : w.E().FindObjectsOfType<game::SnakeController>())
        if (c != game::links::Player) return *c;
    throw std::runtime_error("no enemy");
}

} // namespace snake_test
