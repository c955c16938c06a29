// What the game's own art puts on screen: the coin pictures and the see-through parts of the
// track, in frames built from the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Resources.hpp"
#include "engine/render/FrameBuilder.hpp"
#include "engine/render/RenderAssets.hpp"
#include "engine/render/TextureLibrary.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;

namespace {

struct Frame {
    engine::RenderAssets assets;
    engine::RenderFrame frame;
    explicit Frame(engine::Engine& e) : assets(e.GetResources().ContentDir(), e.GetLog()) {
        engine::FrameBuilder(assets).Build(e, frame);
    }
};

} // namespace

// The money label's icon, the level-complete screen's balance and offer icons and the coins that
// fly into the label all show the drawn coin: a round picture, clear in its corners.
TEST(Art, EveryCoinImageShowsTheDrawnRoundCoin) {
    TempFolder folder("art-coins");
    app::Session session(OptionsFor(folder.Path()));
    session.Start("Level1");
    session.Stepper().Run(3);
    engine::Engine& e = session.GetEngine();
    for (const char* name : {"CoinIcon", "MoneyIcon", "OfferIcon", "Coin1", "Coin10"}) {
        engine::SceneObject* o = e.ActiveScene().FindByName(name);
        ASSERT_NE(o, nullptr) << name;
        auto* image = o->GetComponent<engine::ImageWidget>();
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->sprite, "Coin") << name;
    }
    Frame f(e);
    const engine::TextureImage& coin = f.assets.Textures().Get("Coin");
    ASSERT_GE(coin.width, 64);
    auto alpha = [&](int x, int y) { return coin.rgba[(static_cast<size_t>(y) * coin.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(coin.width - 1, coin.height - 1), 0);
    EXPECT_EQ(alpha(coin.width / 2, coin.height / 2), 255);
    EXPECT_TRUE(std::any_of(f.frame.ui.begin(), f.frame.ui.end(), [](const engine::UiBatch& b) {
        return b.texture == "Coin";
    })) << "the HUD's money label draws no coin";
}

// The gates are glass and so is the pipe over the water: both draw in the see-through pass,
// far to near, so the gates past the pipe show through it.
TEST(Art, GatesAndThePipeAreSeeThroughAndTheGatesBehindThePipeShow) {
    SnakeWorld w("art-pipe");
    w.Load({{{"template", "PipeRide"}, {"name", "PipeRide"}, {"position", {0, 0, 0}}},
            {{"template", "GateGroup"}, {"name", "GateGroup"}, {"position", {0, 0, 20}}}},
           nullptr);
    w.Step();
    Frame f(w.E());
    for (const engine::MeshBatch& b : f.frame.opaque)
        EXPECT_TRUE(b.mesh != "cylinder" && b.mesh != "cube") << b.mesh << " drawn solid";
    const auto& see = f.frame.transparent;
    auto pipe =
        std::find_if(see.begin(), see.end(), [](const engine::MeshBatch& b) { return b.mesh == "cylinder"; });
    ASSERT_NE(pipe, see.end()) << "the pipe is not see-through";
    size_t gateParts = 0;
    for (auto b = see.begin(); b != pipe; ++b)
        if (b->mesh == "cube") gateParts += b->instances.size();
    EXPECT_EQ(gateParts, 4u) << "the two gates' panels and frames draw before the pipe in front of them";
}

// Every part of the snake and every sphere to grab sits on a soft shadow of its own; a sphere
// taken goes with its shadow, though its object lingers a moment.
TEST(Art, EachPartOfTheSnakeAndEachPickupCastsAShadow) {
    SnakeWorld w("art-shadows");
    w.Settings().SetInt("Length", 4);
    w.Load({{{"template", "Ground"}, {"name", "Ground"}, {"position", {0, -0.5f, 10}}, {"scale", {8, 1, 40}}},
            {{"template", "Pickup"}, {"name", "Pickup"}, {"position", {0, 0.5f, 4}}}});
    w.Step();
    auto shadows = [&] {
        Frame f(w.E());
        for (const engine::ShadowSpot& s : f.frame.shadows) {
            EXPECT_NEAR(s.center.y, 0, 1e-3f) << "a shadow off the ground";
            EXPECT_GT(s.strength, 0.1f);
        }
        return f.frame.shadows.size();
    };
    EXPECT_EQ(shadows(), 5u);
    w.Head().SetPosition(w.Named("Pickup").GetTransform().Position());
    w.Step();
    ASSERT_EQ(w.PlayerCount(), 4u) << "the pickup was not taken";
    ASSERT_NE(w.E().ActiveScene().FindByName("Pickup"), nullptr);
    EXPECT_EQ(shadows(), 5u) << "the taken pickup's shadow stays behind";
}
