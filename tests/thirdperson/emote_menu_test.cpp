// The ink pose menu, when the page is not there: its panel and rows in the menu look, the group
// it opens on, the running pose in yellow, and what a click on a group, a pose or "Встать" does.
#include <cmath>

#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/input_callbacks.h"
#include "tests/thirdperson/emote_fixture.h"

namespace ThirdPerson {
namespace {

class EmoteMenu : public EmoteScripts {
protected:
    void OpenWithY() {
        // The press and the release come in the same moment; the frame after them passes before a
        // test looks at the popups.
        Engine::RaiseKeyInput(89, true);
        Engine::RaiseKeyInput(89, false);
        RunFrames(1, 0.05);
    }
    static bool Visible(const std::string& name) { return Engine::FindVisibleWidget(Engine::CName(name)).Get() != nullptr; }
    void ClickRow(const std::string& name) {
        Engine::Handle<Engine::InkWidget> row = Engine::FindVisibleWidget(Engine::CName(name));
        // A row that is not visible fails the test with its name, but leaves only this helper: the
        // test itself goes on.
        ASSERT_TRUE(row.Get()) << name;
        Engine::Click(*row.Get());
        RunFrames(1, 0.05);
    }
    // The visible pose rows, "pose0" on.
    static int PoseRows() {
        // Counts up to the first name that is not visible, so the rows must be numbered without a
        // gap: pose0 to pose10 give 11.
        int rows = 0;
        while (Visible("pose" + std::to_string(rows))) ++rows;
        return rows;
    }
    // The row's label as "text" or "text (yellow)".
    static std::string RowLabel(const std::string& name) {
        Engine::Handle<Engine::InkWidget> row = Engine::FindVisibleWidget(Engine::CName(name));
        auto* compound = dynamic_cast<Engine::InkCompoundWidget*>(row.Get());
        // Failures come back as text, so that a failed comparison shows which row or label was not
        // found.
        if (!compound) return "no row " + name;
        for (const Engine::Handle<Engine::InkWidget>& child : compound->children) {
            auto* label = dynamic_cast<Engine::InkText*>(child.Get());
            if (!label) continue;
            // Red and blue alone decide, within 0.0001, as the tint is held in floats; green is
            // not looked at.
            bool yellow = std::abs(label->tint.Red - 0.976471f) < 1e-4f && std::abs(label->tint.Blue - 0.411765f) < 1e-4f;
            return label->text + (yellow ? " (yellow)" : "");
        }
        return "no label";
    }
};

TEST_F(EmoteMenu, TheMenuShowsTheGroupsAndTheLastGroupsPosesInItsPanel) {
    OpenWithY();
    std::vector<Engine::Handle<Engine::InkPopup>> popups = Engine::AttachedPopups();
    ASSERT_EQ(popups.size(), 1u);
    // The reference stays good because the popups vector keeps its handle to the popup until the
    // test ends.
    const Engine::InkWidget& panel = *popups[0]->Container().children.at(0).Get();
    EXPECT_FLOAT_EQ(panel.margin.left, 1980);
    EXPECT_FLOAT_EQ(panel.margin.top, 300);
    EXPECT_FLOAT_EQ(panel.size.X, 1560);
    EXPECT_FLOAT_EQ(panel.size.Y, 1460);
    for (int group = 0; group < 5; ++group) EXPECT_TRUE(Visible("group" + std::to_string(group))) << group;
    EXPECT_EQ(RowLabel("group4"), "Эмоции");
    EXPECT_EQ(RowLabel("stand"), "Встать");
    // No group was picked yet, so the menu opens on group 0; its eleventh and last row is pose10.
    EXPECT_EQ(PoseRows(), 11) << "the poses of the first group";
    EXPECT_EQ(RowLabel("pose10"), "Облокотиться на стойку");

    // A click on a group swaps the rows and leaves the menu open, unlike a click on a pose.
    ClickRow("group2");
    EXPECT_EQ(PoseRows(), 4);
    EXPECT_EQ(RowLabel("pose0"), "Танец");
    EXPECT_EQ(CallMethod<int32_t>(emotes_, "LastGroup"), 2);
    // The menu is still open here, so this Y must not attach a second popup.
    OpenWithY();
    EXPECT_EQ(Engine::AttachedPopups().size(), 1u) << "one menu at a time";
    Engine::ReleaseUiAction("cancel");
    RunFrames(1, 0.05);
    EXPECT_TRUE(Engine::AttachedPopups().empty());
    EXPECT_EQ(Errors(), "");
}

TEST_F(EmoteMenu, APosePlaysAndClosesTheMenuWhichOpensAgainOnItsGroupWithThePoseInYellow) {
    OpenWithY();
    ClickRow("group2");
    // Rows count within the group shown: pose1 is the second pose of group 2, here crowdwave.
    ClickRow("pose1");
    EXPECT_TRUE(Engine::AttachedPopups().empty());
    EXPECT_EQ(Sent(), std::vector<std::string>{"CMD|/emote crowdwave"});
    EXPECT_EQ(CurrentLocal(), "crowdwave");

    // The pose runs on for 0.3 s without a menu, so the yellow row below comes from the pose and
    // not from the click.
    Ticks(3);
    OpenWithY();
    // No group is clicked this time: that these rows are the dances shows that the menu came back
    // to group 2.
    EXPECT_EQ(RowLabel("pose1"), "Танец толпы (yellow)");
    EXPECT_EQ(RowLabel("pose0"), "Танец");
    // Drops the play command sent above, so that the stop is the one line left to compare.
    Recording().Clear();
    ClickRow("stand");
    EXPECT_TRUE(Engine::AttachedPopups().empty());
    EXPECT_EQ(Sent(), std::vector<std::string>{"CMD|/emote stop"});
    EXPECT_EQ(CurrentLocal(), "");

    // Replaces the answer true that the fixture's SetUp gave.
    Program("TestChatPlaying", ScriptVM::Answer::Value(false));
    OpenWithY();
    EXPECT_TRUE(Engine::AttachedPopups().empty()) << "no character played, no menu";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ThirdPerson
