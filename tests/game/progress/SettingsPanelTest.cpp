// The start screen's gear and its settings panel, pressed through the run loop as
// the window gives presses: the sound and vibration switches are stored, obeyed
// at once and again in the next run, and no press on the gear or the panel
// starts the run.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/progress/SettingsPanel.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"
#include "tests/app/StartScreen.hpp"

namespace {

using start_screen::StartScreen;
using Played = std::map<std::string, int, std::less<>>;

game::SettingsPanel* OpenPanel(StartScreen& s) {
    return s.E().FindObjectOfType<game::SettingsPanel>(); // only an open one is found
}

int Haptics(StartScreen& s) {
    return s.session.StandIns().GetDesktopHaptics().Plays();
}

Played Sounds(StartScreen& s) {
    return s.E().GetAudio().Played();
}

size_t Errors(StartScreen& s) {
    size_t n = 0;
    for (const auto& line : s.E().GetLog().Lines()) n += line.level == engine::LogLevel::Error;
    return n;
}

// Nothing on the start screen has moved: the run waits for a press off the controls. Runs before
// on the same data folder set off earlier times.
void ExpectStillWaiting(StartScreen& s, long setOffBefore = 0) {
    EXPECT_FALSE(s.RunStarted()) << "a press on the gear or the panel started the run";
    EXPECT_TRUE(s.StartPanelShown());
    EXPECT_EQ(s.Started(), setOffBefore);
    EXPECT_EQ(s.HeadX(), 0.0f);
}

// Sets off and holds still through the first level's opening spheres, until two are eaten.
void PlayThroughTheFirstSpheres(StartScreen& s) {
    const size_t parts = game::links::Player->segments.size();
    const engine::Vec2 p = s.OffControls();
    s.Press(p);
    ASSERT_TRUE(s.RunStarted());
    for (int i = 0; i < 300 && game::links::Player->segments.size() < parts + 2; ++i) s.Frame(true, p);
    ASSERT_GE(game::links::Player->segments.size(), parts + 2) << "the spheres were not eaten";
}

struct SwitchCase {
    const char* name;
    bool soundOff;
    bool vibrationOff;
    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(SettingsSwitch, IsStoredShownAndObeyedAtOnce) {
    const SwitchCase& c = GetParam();
    StartScreen s;
    ASSERT_EQ(s.E().GetScenes().ActiveName(), "Level1");
    ASSERT_EQ(OpenPanel(s), nullptr) << "the settings panel is open before the gear was pressed";
    s.Press(s.OnButton("ShowOrHide"));
    game::SettingsPanel* panel = OpenPanel(s);
    ASSERT_NE(panel, nullptr) << "the gear did not open the settings panel";
    EXPECT_EQ(panel->soundState->text, "ON");
    EXPECT_EQ(panel->vibrationState->text, "ON");

    if (c.soundOff) s.Press(s.OnButton("SwitchSound"));
    if (c.vibrationOff) s.Press(s.OnButton("SwitchVibration"));
    EXPECT_EQ(s.Stored("Sound"), c.soundOff ? 0 : 1);
    EXPECT_EQ(s.Stored("Vibration"), c.vibrationOff ? 0 : 1);
    EXPECT_EQ(panel->soundState->text, c.soundOff ? "OFF" : "ON");
    EXPECT_EQ(panel->vibrationState->text, c.vibrationOff ? "OFF" : "ON");
    EXPECT_EQ(panel->soundBack->color, c.soundOff ? panel->offColor : panel->onColor);
    EXPECT_EQ(panel->vibrationBack->color, c.vibrationOff ? panel->offColor : panel->onColor);
    EXPECT_EQ(s.E().GetAudio().Muted(), c.soundOff);
    s.Press(s.OnButton("Close"));
    EXPECT_EQ(OpenPanel(s), nullptr) << "the close control left the panel open";
    ExpectStillWaiting(s);

    const Played before = Sounds(s);
    const int haptics = Haptics(s);
    PlayThroughTheFirstSpheres(s);
    if (c.soundOff)
        EXPECT_EQ(Sounds(s), before) << "a sound was played with sound off";
    else
        EXPECT_GE(Sounds(s)[std::string(game::sounds::kPickup)], 2);
    if (c.vibrationOff)
        EXPECT_EQ(Haptics(s), haptics) << "a haptic was played with vibration off";
    else
        EXPECT_GT(Haptics(s), haptics);
}

INSTANTIATE_TEST_SUITE_P(Switches, SettingsSwitch,
                         testing::Values(SwitchCase{"SoundOff", true, false},
                                         SwitchCase{"VibrationOff", false, true},
                                         SwitchCase{"BothOff", true, true},
                                         SwitchCase{"NeitherSwitched", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsPanel, SwitchesTurnedOffStayOffInTheNextRunUntilTurnedBackOn) {
    snake_test::TempFolder folder("settings-next-run");
    {
        StartScreen s({}, folder.Path());
        s.Press(s.OnButton("ShowOrHide"));
        s.Press(s.OnButton("SwitchSound"));
        s.Press(s.OnButton("SwitchVibration"));
        ExpectStillWaiting(s);
    }
    {
        // Read from the store as the game starts, before the panel is opened.
        StartScreen s({}, folder.Path());
        EXPECT_TRUE(s.E().GetAudio().Muted());
        ASSERT_NE(game::links::Haptics, nullptr);
        EXPECT_FALSE(game::links::Haptics->canVibrate);
        EXPECT_TRUE(Sounds(s).empty()) << "a sound was played with sound off";
        const int haptics = Haptics(s);
        PlayThroughTheFirstSpheres(s);
        EXPECT_TRUE(Sounds(s).empty()) << "a sound was played with sound off";
        EXPECT_EQ(Haptics(s), haptics) << "a haptic was played with vibration off";
    }
    StartScreen s({}, folder.Path());
    s.Press(s.OnButton("ShowOrHide"));
    game::SettingsPanel* panel = OpenPanel(s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->soundState->text, "OFF");
    EXPECT_EQ(panel->vibrationState->text, "OFF");
    // Each switch, turned on, plays once: the player hears and feels that it works.
    s.Press(s.OnButton("SwitchSound"));
    EXPECT_FALSE(s.E().GetAudio().Muted());
    EXPECT_EQ(Sounds(s), (Played{{std::string(game::sounds::kButtonPress), 1}}));
    const int haptics = Haptics(s);
    s.Press(s.OnButton("SwitchVibration"));
    EXPECT_EQ(Haptics(s), haptics + 1);
    EXPECT_EQ(s.Stored("Sound"), 1);
    EXPECT_EQ(s.Stored("Vibration"), 1);
    EXPECT_EQ(panel->soundState->text, "ON");
    EXPECT_EQ(panel->vibrationState->text, "ON");
    s.Press(s.OnButton("Close"));
    ExpectStillWaiting(s, 1);
    PlayThroughTheFirstSpheres(s);
    EXPECT_GE(Sounds(s)[std::string(game::sounds::kPickup)], 2);
    EXPECT_GT(Haptics(s), haptics + 1);
}

TEST(SettingsPanel, PressesOnTheGearAndThePanelNeverStartTheRun) {
    StartScreen s;
    s.Press(s.OnButton("ShowOrHide"));
    game::SettingsPanel* panel = OpenPanel(s);
    ASSERT_NE(panel, nullptr);
    const engine::Rect card =
        panel->GetTransform().Find("Panel")->Object().GetComponent<engine::RectLayout>()->ScreenRect();
    const engine::Vec2 title = panel->GetTransform()
                                   .Find("Panel/Title")
                                   ->Object()
                                   .GetComponent<engine::RectLayout>()
                                   ->ScreenRect()
                                   .Center();
    ASSERT_TRUE(card.Contains(title));

    // On the panel, off its controls: the press goes nowhere, with no click and no error.
    const Played sounds = Sounds(s);
    const size_t errors = Errors(s);
    s.Press(title);
    EXPECT_NE(OpenPanel(s), nullptr) << "a press on the panel closed it";
    EXPECT_EQ(Sounds(s), sounds) << "a press on the panel's surface clicked";
    EXPECT_EQ(Errors(s), errors) << "a press on the panel's surface wrote an error";
    EXPECT_EQ(s.Stored("Sound"), 1);
    EXPECT_EQ(s.Stored("Vibration"), 1);
    ExpectStillWaiting(s);

    // The gear closes the panel and opens it again; its close control closes it.
    s.Press(s.OnButton("ShowOrHide"));
    EXPECT_EQ(OpenPanel(s), nullptr);
    s.Press(s.OnButton("ShowOrHide"));
    EXPECT_NE(OpenPanel(s), nullptr);
    s.Press(s.OnButton("Close"));
    EXPECT_EQ(OpenPanel(s), nullptr);
    ExpectStillWaiting(s);

    // Off the controls the same finger sets off.
    s.Press(s.OffControls());
    EXPECT_TRUE(s.RunStarted());
    EXPECT_EQ(s.Started(), 1);
}

TEST(SettingsPanel, ADragOnTheDimmingAroundThePanelLeavesItOpenAndTheRunWaiting) {
    StartScreen s;
    s.Press(s.OnButton("ShowOrHide"));
    ASSERT_NE(OpenPanel(s), nullptr);
    // Over the track, below the panel's card: only the dimming is there.
    const engine::Vec2 dimmed(start_screen::kWindow.width * 0.5f, start_screen::kWindow.height * 0.42f);
    std::vector<engine::Vec2> sideways;
    for (int i = 1; i <= 20; ++i) sideways.emplace_back(12.0f * static_cast<float>(i), 0.0f);
    s.Trace(dimmed, sideways);
    EXPECT_NE(OpenPanel(s), nullptr) << "a drag on the dimming closed the panel";
    ExpectStillWaiting(s);
    // A tap there closes it, and starts nothing either.
    s.Press(dimmed);
    EXPECT_EQ(OpenPanel(s), nullptr) << "a tap on the dimming left the panel open";
    ExpectStillWaiting(s);
}

} // namespace
