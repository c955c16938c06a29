#pragma once
// What the splash and loading scenes share: on the first frame they pick the
// level scene from the stored "Current_Level" and load it in the background
// while a bar and a percentage rise 0.005 a frame, whatever the real progress;
// the new scene may appear only once the bar is full, on the 201st frame.
#include "engine/core/Component.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Routine.hpp"

namespace engine {
class ImageWidget;
class Random;
class TextWidget;
} // namespace engine

namespace game {

class LevelLoadingBar : public engine::Component {
public:
    float loadval = 0; // shown progress, from 0 upwards
    engine::Ref<engine::ImageWidget> fill;
    engine::Ref<engine::TextWidget> loadingText;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    // The build index of the level scene for a "Current_Level": 2 to 11 for 0 to 9, then one of
    // the fifth to ninth levels' scenes (6 to 10) drawn anew each time.
    static int LevelSceneIndex(int currentLevel, engine::Random& random);

protected:
    // Runs once, just before the background load begins.
    virtual void BeforeLoading() {}

private:
    engine::Routine LoadScene(int index);
};

} // namespace game
