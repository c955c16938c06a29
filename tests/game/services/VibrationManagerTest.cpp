/*
 * Counts haptic log lines to show that a pulse is dropped while another plays or while vibration
 * is switched off.
 */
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
        // rfind from position 0 matches only at the start of the line.
        for (auto& l : log.Lines())
            if (l.text.rfind("haptic ", 0) == 0) ++n;
        return n;
    };
    auto* v = game::links::Haptics.Get();
    ASSERT_NE(v, nullptr);
    v->PlaySoftImpact();
    v->PlaySoftImpact(); // same frame: the first still plays
    EXPECT_EQ(plays(), 1u);
    w.Step();
    v->PlayError(); // within 0.09 s of the soft impact
    EXPECT_EQ(plays(), 1u);
    w.Steps(10);
    v->PlayError();
    EXPECT_EQ(plays(), 2u);
    // Waits out the last pulse, so only canVibrate can explain the silence that follows.
    w.Steps(60);
    v->canVibrate = false;
    v->PlaySoftImpact();
    v->PlayError();
    EXPECT_EQ(plays(), 2u);
    v->TurnOn();
    v->PlaySoftImpact();
    EXPECT_EQ(plays(), 3u);
}
