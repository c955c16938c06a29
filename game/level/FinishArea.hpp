#pragma once
// The finish of a track: the spawner that lays out the row of level-end pieces,
// each piece's finish line that shoots the passing head into its next hole, and
// the small triggers of the finish and the track (confetti, centring, the
// animation positioner of pipe rides).
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Material.hpp"

namespace engine {
class Animation;
}

namespace game {

class LevelEndSpawner : public engine::Component {
public:
    int spawnThisCountOfLevelEnds = 10;
    const engine::Template* levelEndPrefab = nullptr;
    float spacing = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
};

class FinishLine : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    int UsedHoles() const { return tempHoldeIndex; }
    engine::Transform* Holes() const { return holes; }

private:
    bool IsLastPiece() const;

    engine::Animation* textAnim = nullptr;
    engine::Transform* holes = nullptr;
    int tempHoldeIndex = 0;
};

class FinishGroundColorChanger : public engine::Component {
public:
    std::vector<engine::MaterialRef> groundMats;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
};

class ConfettiSensor : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

class MakePlayerMoveToCenter : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

class SnakeAnimPositioner : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
