// The history and the passive log on the HUD layer: 160 lines kept, the newest ten drawn, rows
// rebuilt only when something changed and never while the page draws the chat, the fade after
// 15 s, and scrolling that keeps a screen of rows.
#include <algorithm>

#include "tests/chathud/chat_fixture.h"

namespace ChatHud {
namespace {

using LogSuite = ChatSuite;

// Both ends are included: Numbered(2, 11) gives ten lines.
Lines Numbered(int from, int to) {
    Lines lines;
    for (int i = from; i <= to; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

TEST_F(LogSuite, TheHistoryKeeps160LinesAndDropsTheOldest) {
    for (int i = 0; i < 161; ++i) Local("line " + std::to_string(i), "server");
    EXPECT_EQ(Method<int32_t>(hud_, "TestLineCount"), 160);
    // Asks for more than the history holds, to get the whole of it, oldest first with a line break
    // between.
    std::string all = Visible(200);
    EXPECT_EQ(all.substr(0, all.find('\n')), "line 1");
    EXPECT_EQ(all.substr(all.rfind('\n') + 1), "line 160");
}

TEST_F(LogSuite, TheLogOnTheHudLayerShowsTheNewestTenRows) {
    EXPECT_FALSE(FindVisible(Root(), "log")) << "no lines, no log";
    for (int i = 0; i < 12; ++i) Local("line " + std::to_string(i), "server");
    Wait(0.1);
    Object log = FindVisible(Root(), "log");
    ASSERT_TRUE(log);
    EXPECT_EQ(RowTexts(Find(log, "history")), Numbered(2, 11));
}

TEST_F(LogSuite, RowsAreRebuiltOnlyWhenSomethingChanged) {
    Local("first", "server");
    Wait(0.1);
    Object log = FindVisible(Root(), "log");
    // The widget's address stands for its identity: the same pointer after a second of frames
    // means that the row was not built again.
    Engine::InkWidget* row = Widget(Find(log, "row0"));
    ASSERT_NE(row, nullptr);
    Wait(1.0);
    EXPECT_EQ(Widget(Find(log, "row0")), row) << "nothing changed";
    Local("second", "server");
    Wait(0.1);
    EXPECT_NE(Widget(Find(log, "row0")), row);
    EXPECT_EQ(RowTexts(Find(log, "history")), (Lines{"first", "second"}));
}

TEST_F(LogSuite, OnlyARowNotDrawnBeforeSlidesInAndFlickers) {
    Local("old", "server");
    Wait(0.1);
    Local("new", "server");
    // One frame only: the rows exist, but the slide of 0.18 s is still under way and can be
    // sampled.
    Wait(0.05);
    Object log = FindVisible(Root(), "log");
    Engine::InkWidget* old = Widget(Find(log, "row0"));
    Engine::InkWidget* fresh = Widget(Find(log, "row1"));
    ASSERT_TRUE(old && fresh);
    // These start at the values of a row at rest, so the minimums move only if a frame really
    // showed a fainter or shifted row.
    float oldLowest = 1, freshLowest = 1, freshLeftmost = 0;
    for (int frame = 0; frame < 8; ++frame) {
        oldLowest = std::min(oldLowest, old->opacity);
        freshLowest = std::min(freshLowest, fresh->opacity);
        freshLeftmost = std::min(freshLeftmost, fresh->translation.X);
        Wait(0.05);
    }
    EXPECT_FLOAT_EQ(oldLowest, 1.0f);
    EXPECT_FLOAT_EQ(old->translation.X, 0.0f);
    EXPECT_LT(freshLowest, 0.9f);
    EXPECT_GE(freshLowest, 0.35f);
    EXPECT_LT(freshLeftmost, -1.0f);
    EXPECT_FLOAT_EQ(fresh->translation.X, 0.0f) << "in place after 0.18 s";
}

TEST_F(LogSuite, WhileThePageDrawsTheChatTheLogStandsBack) {
    Local("first", "server");
    Wait(0.1);
    Object log = FindVisible(Root(), "log");
    Engine::InkWidget* row = Widget(Find(log, "row0"));
    Answer("TestChatOnPage", true);
    Local("second", "server");
    Wait(0.5);
    EXPECT_FALSE(FindVisible(Root(), "log"));
    // The log is hidden, so the row is reached through the handle taken earlier and Find(), which
    // does not ask for visibility.
    EXPECT_EQ(Widget(Find(log, "row0")), row) << "not rebuilt while the page draws";
    Answer("TestChatOnPage", false);
    Wait(0.1);
    // The line that came while the page was drawing was kept in the history and is caught up on
    // here.
    EXPECT_EQ(RowTexts(FindVisible(Root(), "history")), (Lines{"first", "second"}));
}

TEST_F(LogSuite, TheLogFadesFifteenSecondsAfterTheLastLine) {
    Local("line", "server");
    Wait(0.1);
    Engine::InkWidget* log = Widget(FindVisible(Root(), "log"));
    ASSERT_NE(log, nullptr);
    Wait(14.8);
    EXPECT_FLOAT_EQ(log->opacity, 1.0f);
    Wait(0.85);  // 15.75 s
    // The fade runs from 15 s to 16.5 s, so 0.75 s into it half is left. A frame changes the
    // opacity by about 0.033, within the tolerance.
    EXPECT_NEAR(log->opacity, 0.5f, 0.05f);
    EXPECT_TRUE(log->visible);
    Wait(0.8);  // 16.55 s
    EXPECT_FLOAT_EQ(log->opacity, 0.0f);
    EXPECT_FALSE(log->visible);
    // A new line starts the 15 s over and brings the hidden log back at full opacity.
    Local("again", "server");
    Wait(0.1);
    EXPECT_FLOAT_EQ(log->opacity, 1.0f);
    EXPECT_TRUE(log->visible);
}

TEST_F(LogSuite, ScrollingBackNeverLeavesLessThanAScreenOfRows) {
    for (int i = 0; i < 14; ++i) Local("line " + std::to_string(i), "server");
    const struct {
        int delta;
        int scroll;
    } steps[] = {{5, 0}, {4, 4}, {1, 4}, {-2, 2}, {-5, 0}, {-1, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.delta);
        Call(hud_, "Scroll", step.delta);
        EXPECT_EQ(Method<int32_t>(hud_, "GetScroll"), step.scroll);
    }
    Call(hud_, "Scroll", 3);
    Wait(0.1);
    EXPECT_EQ(RowTexts(FindVisible(Root(), "history")), Numbered(1, 10));
}

}  // namespace
}  // namespace ChatHud
