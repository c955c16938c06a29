#include <gtest/gtest.h>

#include "game/services/VibrationManager.hpp"
#include "game/shared/Links.hpp"
#include "tests/game/snake/SnakeWorld.hpp"

using namespace snake_test;

TEST(Haptics, DropsPulsesWhileOneIsPlayingAndWhenSwitchedOff) {
    SnakeWorld w("haptics");
    w.Load();
    w.Step();
    auto& log = w.E().GetLog();
    auto plays = [&] {
        size_t n = 0;
        for (auto& l : log.Lines())
            if (l.text.rfind("haptic ", 0) == 0) ++n;
        return n;
    };
    auto* v = game::links::Haptics.Get();
    ASSERT_NE(v, nullptr);
    v->Vibr_SoftImpact();
    v->Vibr_SoftImpact(); // same frame: the first still plays
    EXPECT_EQ(plays(), 1u);
    w.Step();
    v->Vibr_Error(); // within 0.09 s of the soft impact
    EXPECT_EQ(plays(), 1u);
    w.Steps(10);
    v->Vibr_Error();
    EXPECT_EQ(plays(), 2u);
    w.Steps(60);
    v->canVibrate = false;
    v->Vibr_SoftImpact();
    v->Vibr_Error();
    EXPECT_EQ(plays(), 2u);
    v->CanVibrate();
    v->Vibr_SoftImpact();
    EXPECT_EQ(plays(), 3u);
}
