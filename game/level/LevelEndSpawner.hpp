#pragma once
// At the end of a track: lays out the row of level-end pieces, numbers each
// piece's multiplier label, and leaves the finish ground and the centring
// trigger on the first piece only.
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace game {

class LevelEndSpawner : public engine::Component {
public:
    int spawnThisCountOfLevelEnds = 10;
    const engine::Template* levelEndPrefab = nullptr;
    float spacing = 0;

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void Start() override;
};

} // namespace game
