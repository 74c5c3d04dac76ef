/*
 * Shows one box with the default answer and one with a scripted answer, then reads both back from
 * the record.
 */
#include "platform/win/message_box.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, BoxesAreRecordedAndAnsweredAsScripted) {
    // Records last for the whole process, so positions count from here: after three earlier boxes,
    // these two are at 3 and 4.
    size_t before = Win::RecordedMessageBoxes().size();
    EXPECT_EQ(Win::MessageBox(nullptr, "Соединение потеряно", "Vantorel", Win::MB_ICONWARNING), Win::IDOK);
    Win::SetMessageBoxAnswer(7);
    EXPECT_EQ(Win::MessageBox(nullptr, "second", "title", Win::MB_TOPMOST | Win::MB_SYSTEMMODAL), 7);
    Win::SetMessageBoxAnswer(Win::IDOK);

    std::vector<Win::MessageBoxRecord> shown = Win::RecordedMessageBoxes();
    ASSERT_EQ(shown.size(), before + 2);
    EXPECT_EQ(shown[before].text, "Соединение потеряно");
    EXPECT_EQ(shown[before].caption, "Vantorel");
    EXPECT_EQ(shown[before].flags, Win::MB_ICONWARNING);
    EXPECT_EQ(shown[before + 1].flags, Win::MB_TOPMOST | Win::MB_SYSTEMMODAL);
}

}  // namespace
