// ScreensTest.cpp — the title and intro timed from the program's start and cut short by a
// key, the pause notice's size after each way through them, and the ending screen, which
// ends the game only on a key press taken while it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioSupport.h"

namespace quill {
namespace {

using scenario::goalRoom;
using scenario::kGoalX;
using scenario::Scenario;
using scenario::talkRoom;

SimOptions withScreens(double startupSeconds = 0) {
    SimOptions o;
    o.screens = true;
    o.startupSeconds = startupSeconds;
    return o;
}

// How many frames each screen showed, counted frame by frame (the state's screen says
// play on the ending too).
struct ScreenCount {
    long title = 0, intro = 0, play = 0;
    Simulation::FrameObserver observer() {
        return [this](const Simulation& sim) {
            switch (sim.state().screen) {
            case Screen::Title: ++title; break;
            case Screen::Intro: ++intro; break;
            case Screen::Play:
            case Screen::Ending: ++play; break;
            }
        };
    }
};

// ---------------------------------------------------------------------------------------
// Title and intro

TEST(Screens, WithNoKeyTheTitleShowsUntilFourSecondsAndTheIntroUntilNine) {
    Scenario s({talkRoom()}, withScreens());
    ScreenCount count;
    s.frames(1);
    const Picture titlePicture = s.picture();
    const std::vector<DrawItem>& title = titlePicture.items;
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].text.text, kTitleText);
    EXPECT_EQ(title[0].text.size, 30u);
    EXPECT_EQ(title[0].text.x, 100.0f);
    EXPECT_EQ(title[0].text.y, 75.0f);
    EXPECT_EQ(title[0].text.color, (Color{255, 255, 255, 255}));
    EXPECT_EQ(titlePicture.view.halfWidth, 320.0f) << "the start-up view, 1:1";

    // 4.0 s at 120 frames a second: 480 title frames, then 5 s of intro: 600 frames.
    s.frames(479, count.observer());
    EXPECT_EQ(count.title, 479);
    s.frames(600, count.observer());
    EXPECT_EQ(count.intro, 600);
    const std::vector<DrawItem> intro = s.lastFrame();
    ASSERT_EQ(intro.size(), 1u);
    EXPECT_EQ(intro[0].text.text, kIntroText);
    EXPECT_EQ(intro[0].text.size, 24u);
    EXPECT_EQ(intro[0].text.x, 0.0f);
    EXPECT_EQ(intro[0].text.y, 0.0f);
    EXPECT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Stopped);

    s.frames(1, count.observer());
    EXPECT_EQ(count.play, 1);
    EXPECT_FALSE(s.state().paused);
    EXPECT_EQ(s.state().screenText.size, 24u) << "the notice keeps the intro's size";
}

TEST(Screens, AKeyOnTheTitleEndsItAfterThatFrameAndSkipsTheIntro) {
    Scenario s({talkRoom()}, withScreens());
    ScreenCount count;
    s.frames(10, count.observer());
    s.run("press Return\nframes 1\n", count.observer());
    EXPECT_EQ(count.title, 11) << "the frame that takes the key is still shown";
    EXPECT_EQ(s.state().screen, Screen::Title);
    s.frames(700, count.observer());
    EXPECT_EQ(count.intro, 0);
    EXPECT_EQ(count.play, 700);
    EXPECT_EQ(s.state().screenText.size, 30u);
}

TEST(Screens, AKeyDuringTheIntroEndsItAfterThatFrame) {
    Scenario s({talkRoom()}, withScreens());
    ScreenCount count;
    s.frames(500, count.observer());
    s.run("press A\nframes 1\n", count.observer());
    EXPECT_EQ(count.intro, 21);
    EXPECT_EQ(s.state().screen, Screen::Intro);
    s.frames(1, count.observer());
    EXPECT_EQ(count.play, 1);
    EXPECT_EQ(s.state().screenText.size, 24u);
}

TEST(Screens, StartUpTimeCountsAgainstBothScreens) {
    struct Case {
        double startup;
        long title, intro;
    };
    const Case cases[] = {
        {0.0, 480, 600}, {3.5, 60, 600}, {4.0, 0, 600}, {5.0, 0, 480}, {8.5, 0, 60}, {9.0, 0, 0},
        {30.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start-up of " + std::to_string(c.startup) + " s");
        Scenario s({talkRoom()}, withScreens(c.startup));
        ScreenCount count;
        s.frames(c.title + c.intro + 5, count.observer());
        EXPECT_EQ(count.title, c.title);
        EXPECT_EQ(count.intro, c.intro);
        EXPECT_EQ(count.play, 5);
    }
}

TEST(Screens, OnlyAKeyPressEndsTheScreensButEveryEventReachesTheLoop) {
    // Taken during the intro, each event stays in lastEvent; the first frame of play
    // takes it again.
    struct Case {
        const char* event;
        bool pausedInPlay;
        bool quits;
    };
    const Case cases[] = {
        {"event closed", false, true},       {"event resized", true, false},
        {"event lostfocus", true, false},    {"event gainedfocus", false, false},
        {"event mousepress", false, false},  {"release A", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Scenario s({talkRoom()}, withScreens(8.5));  // 60 intro frames
        ScreenCount count;
        s.run(std::string(c.event) + "\nframes 60\n", count.observer());
        EXPECT_EQ(count.intro, 60);
        EXPECT_FALSE(s.state().quitRequested);
        s.frames(1, count.observer());
        EXPECT_EQ(count.play, 1);
        EXPECT_EQ(s.state().paused, c.pausedInPlay);
        EXPECT_EQ(s.game().finished(), c.quits) << "a close takes effect in the first frame of play";
    }
}

TEST(Screens, ACloseDuringTheTitleQuitsInTheFirstFrameOfPlay) {
    Scenario s({talkRoom()}, withScreens());
    ScreenCount count;
    s.run("frames 3\nevent closed\nframes 2000\n", count.observer());
    EXPECT_EQ(count.title, 480);
    EXPECT_EQ(count.intro, 600);
    EXPECT_EQ(count.play, 1);
    EXPECT_TRUE(s.game().finished());
}

TEST(Screens, AKeyQueuedBehindOtherEventsIsSeenOneFrameLaterPerEventAhead) {
    Scenario s({talkRoom()}, withScreens());
    ScreenCount count;
    s.run("event mousepress\nevent lostfocus\npress A\nframes 3\n", count.observer());
    EXPECT_EQ(count.title, 3);
    EXPECT_EQ(count.play, 0);
    s.frames(1, count.observer());
    EXPECT_EQ(count.play, 1);
    EXPECT_FALSE(s.state().paused) << "the focus loss was taken on the title";
}

TEST(Screens, ThePauseNoticeKeepsTheSizeOfTheLastScreenDrawn) {
    struct Case {
        const char* what;
        double startup;
        long keyAfter;  // frames before a key press, or -1 for none
        unsigned size;
    };
    const Case cases[] = {
        {"a key on the title", 0, 5, 30},
        {"the intro ran out", 0, -1, 24},
        {"a key on the intro", 5.0, 3, 24},
        {"neither screen drew a frame", 9.0, -1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s({talkRoom()}, withScreens(c.startup));
        if (c.keyAfter >= 0) s.run("frames " + std::to_string(c.keyAfter) + "\npress A\n");
        ASSERT_TRUE(s.runUntil([](const GameState& g) { return g.screen == Screen::Play; }, 1200));
        s.run("event lostfocus\nframes 1\n");
        const std::vector<DrawItem> drawn = s.lastFrame();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].text.text, "PAUSED");
        EXPECT_EQ(drawn[0].text.size, c.size);
        EXPECT_EQ(drawn[0].text.x, 40.0f);
        EXPECT_EQ(drawn[0].text.y, 260.0f);
        EXPECT_EQ(drawn[0].text.color, (Color{255, 255, 255, 255}));
    }
}

// ---------------------------------------------------------------------------------------
// The ending: only a key press taken while it shows ends the game

SimOptions atLastLevel() {
    SimOptions o;
    o.startLevel = 5;
    return o;
}

std::vector<testlevels::LevelBlock> fiveGoalRooms() { return std::vector(5, goalRoom()); }

bool untilEnding(Scenario& s) {
    return s.runUntil([](const GameState& g) { return g.gameFinished; }, 400);
}

TEST(Ending, AnArrowHeldIntoTheLastMarkerDoesNotEndTheGame) {
    Scenario s(fiveGoalRooms(), atLastLevel());
    s.placeVodiv(kGoalX);
    // Use the spring, then walk left onto the falling marker with Left held throughout.
    s.run("press X\nframes 1\nrelease X\nframes 1\npress Left\n");
    ASSERT_TRUE(untilEnding(s));
    EXPECT_EQ(s.state().lastEvent.type, EventType::KeyPressed) << "the stale press of Left";
    s.frames(100);
    EXPECT_FALSE(s.state().quitRequested);
    EXPECT_EQ(s.lastFrame().front().text.text, kEndingText);

    s.run("release Left\nframes 5\n");
    EXPECT_FALSE(s.state().quitRequested) << "a release is no press";
    s.run("press Left\nframes 1\n");
    EXPECT_TRUE(s.game().finished()) << "a fresh press ends it at once";
    EXPECT_EQ(s.lastFrame().front().text.text, kEndingText) << "after the ending frame is shown";
}

TEST(Ending, APressTakenInTheFrameTheEndingBeginsIsStale) {
    Scenario s(fiveGoalRooms(), atLastLevel());
    ASSERT_TRUE(s.reachGoal());
    s.frames(62);
    ASSERT_FALSE(s.state().gameFinished);
    s.run("press A\nframes 1\n");  // taken before the fade's last step sets gameFinished
    ASSERT_TRUE(s.state().gameFinished);
    EXPECT_EQ(s.state().levelNumber, 6);
    s.frames(20);
    EXPECT_FALSE(s.state().quitRequested);
    s.run("press B\nframes 1\n");
    EXPECT_TRUE(s.game().finished());
}

TEST(Ending, AFreshPressEndsItOneFrameLaterPerEventAhead) {
    Scenario s(fiveGoalRooms(), atLastLevel());
    ASSERT_TRUE(s.reachGoal());
    ASSERT_TRUE(untilEnding(s));
    s.frames(10);
    s.run("event mousepress\npress Return\nframes 1\n");
    EXPECT_FALSE(s.state().quitRequested);
    s.frames(1);
    EXPECT_TRUE(s.game().finished());
}

TEST(Ending, WhilePausedItIsBlackAndKeysDoNothing) {
    Scenario s(fiveGoalRooms(), atLastLevel());
    ASSERT_TRUE(s.reachGoal());
    ASSERT_TRUE(untilEnding(s));
    s.run("event lostfocus\nframes 1\npress A\nframes 5\n");
    EXPECT_FALSE(s.state().quitRequested);
    EXPECT_TRUE(s.lastFrame().empty());
    // The click that resumes replaces the press in lastEvent: still no quit.
    s.run("event mousepress\nframes 5\n");
    EXPECT_FALSE(s.state().quitRequested);
    EXPECT_EQ(s.lastFrame().front().text.text, kEndingText);
    s.run("release A\npress A\nframes 2\n");
    EXPECT_TRUE(s.game().finished());
}

}  // namespace
}  // namespace quill
