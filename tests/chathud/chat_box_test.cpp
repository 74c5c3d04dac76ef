// The ink chat box: its tabs (the admin tab for staff only), the search, paging the history,
// answering a row, the quote cut at characters, the emoticons, and what closing resets.
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/session_state.h"
#include "tests/chathud/chat_fixture.h"

namespace ChatHud {
namespace {

// Key codes handed to Key(). One press moves the history by five rows, which the hint then shows
// as "-5".
constexpr int32_t kPageUp = 33;
constexpr int32_t kPageDown = 34;

// Rows() and Hint() read through Screen(), which is the box while one is attached and the HUD's
// root otherwise, so the same call can read two different lists.
class BoxSuite : public ChatSuite {
protected:
    Lines Rows() { return RowTexts(FindVisible(Screen(), "history")); }
    // Gives "" when the hint is missing or hidden, so a comparison fails with a readable message
    // instead of reading from an empty list.
    std::string Hint() {
        Lines texts = VisibleTexts(FindVisible(Screen(), "hint"));
        return texts.empty() ? "" : texts.front();
    }
    std::string Typed() { return Method<Engine::String>(Box(), "TestTyped").c_str(); }
    // Two frames pass before the check that the popup has gone. ASSERT_FALSE returns from this
    // helper only; the calling test goes on after a failure.
    void Close() {
        Engine::ReleaseUiAction("cancel");
        Wait(0.1);
        ASSERT_FALSE(Box());
    }
};

TEST_F(BoxSuite, TheAdminTabIsBuiltForStaffOnly) {
    const struct {
        bool staff;
        Lines tabs;
    } cases[] = {
        {false, {"Все", "IC", "OOC"}},
        {true, {"Все", "IC", "OOC", "Админ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.staff ? "staff" : "player");
        // The answer has to be in place before OpenBox(), because the tabs are built when the box
        // opens.
        Answer("TestChatStaff", c.staff);
        OpenBox();
        Lines tabs;
        for (const char* name : {"tab0", "tab1", "tab2", "tab3"}) {
            // Find() returns hidden widgets too, so an admin tab that was built and merely hidden
            // for a player would still be listed and fail the comparison.
            Object tab = Find(Screen(), name);
            if (tab) tabs.push_back(VisibleTexts(tab).back());
        }
        EXPECT_EQ(tabs, c.tabs);
        Close();
        // Outlasts the quarter second after a closed box, which SetUp() also waits out, before the
        // next round opens a new one.
        Wait(0.5);
    }
}

TEST_F(BoxSuite, WhileTheBoxIsOpenItDrawsTheHistoryInsteadOfTheLog) {
    Packet(Record(1, "say", "Ann", "привет"));
    Wait(0.1);
    EXPECT_TRUE(FindVisible(Root(), "log"));
    OpenBox();
    EXPECT_FALSE(FindVisible(Root(), "log"));
    EXPECT_EQ(Rows(), Lines{"Ann говорит: привет"});
    EXPECT_EQ(Hint(), "PGUP / PGDN   КЛИК ПО СТРОКЕ: ОТВЕТИТЬ");
}

TEST_F(BoxSuite, TabsShowTheirChannelsOnly) {
    Packet(Record(1, "say", "Ann", "a"));
    Packet(Record(2, "ooc", "Bob", "b"));
    Packet(Record(3, "admin", "Cid", "c"));
    // A local line belongs to no channel tab: of the four lists below, "сервер" stands only in the
    // one for tab0.
    Local("сервер", "server");
    Packet(Record(4, "pm", "Dan", "d", "out"));
    Answer("TestChatStaff", true);
    OpenBox();
    const struct {
        const char* tab;
        Lines rows;
    } cases[] = {
        {"tab1", {"Ann говорит: a"}},
        {"tab2", {"(( Bob: b ))", "[ЛС для Dan] d"}},
        {"tab3", {"[A] Cid: c"}},
        {"tab0", {"Ann говорит: a", "(( Bob: b ))", "[A] Cid: c", "сервер", "[ЛС для Dan] d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // The engine's list of sounds keeps growing, so the count before the click marks where
        // this click's own sounds begin.
        size_t sounds = Engine::PlayedSoundEvents().size();
        Click(c.tab);
        Lines played = Engine::PlayedSoundEvents();
        EXPECT_EQ(Lines(played.begin() + static_cast<std::ptrdiff_t>(sounds), played.end()), Lines{"Button.OnPress"});
        Wait(0.1);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(Widget(Find(Screen(), c.tab))->visible);
        // A tab is a compound widget whose first child is the fill. Putting another child before
        // it would make this check look at the wrong widget.
        Engine::InkWidget* fill = Widget(Object(dynamic_cast<Engine::InkCompoundWidget*>(Widget(Find(Screen(), c.tab)))->children[0].Get()));
        EXPECT_TRUE(fill->visible) << "the active tab is filled";
    }
}

TEST_F(BoxSuite, TheSearchFiltersOnTheComposedText) {
    Packet(Record(1, "say", "Ann", "Hello there"));
    Packet(Record(2, "say", "Bob", "bye"));
    Packet(Record(3, "me", "Hal", "waves"));
    OpenBox();
    // "HELLO" and "hal" show that case is ignored and that names count. "говорит" is in neither a
    // name nor a body, only in the composed text, so the filter must run on that. An empty search
    // brings back every row.
    const struct {
        const char* search;
        Lines rows;
    } cases[] = {
        {"HELLO", {"Ann говорит: Hello there"}},
        {"hal", {"* Hal waves"}},
        {"говорит", {"Ann говорит: Hello there", "Bob говорит: bye"}},
        {"nobody", {}},
        {"", {"Ann говорит: Hello there", "Bob говорит: bye", "* Hal waves"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        Call(Box(), "TestSearchFor", Engine::String(c.search));
        Wait(0.1);
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(BoxSuite, PagingBackKeepsTheRowsWhenANewLineArrives) {
    for (int i = 0; i < 30; ++i) Packet(Record(10 + i, "say", "Ann", std::to_string(i)));
    Packet(Record(50, "ooc", "Bob", "ooc"));
    OpenBox();
    Click("tab1");
    Wait(0.1);
    Key(kPageUp);
    Wait(0.1);
    EXPECT_EQ(Hint(), "ИСТОРИЯ  -5   PGDN");
    Lines before = Rows();
    ASSERT_EQ(before.size(), 13u);
    EXPECT_EQ(before.front(), "Ann говорит: 12");
    Packet(Record(60, "say", "Ann", "new"));
    // The say line raises the scroll from 5 to 6, so 12 to 24 stay in view. The ooc line is not on
    // this tab and must not be counted, or the rows would shift by one.
    Packet(Record(61, "ooc", "Bob", "other tab"));
    Wait(0.1);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Hint(), "ИСТОРИЯ  -6   PGDN");
    // Two presses take the scroll from 6 to 1 and then to 0; the second stops at the newest line
    // instead of going below it.
    Key(kPageDown);
    Key(kPageDown);
    Wait(0.1);
    EXPECT_EQ(Hint(), "PGUP / PGDN   КЛИК ПО СТРОКЕ: ОТВЕТИТЬ");
    EXPECT_EQ(Rows().back(), "Ann говорит: new");
}

TEST_F(BoxSuite, PagingBeyondTheStartDoesNotMove) {
    // With 15 lines and 13 rows there are only two rows to go back. A page of five does not fit,
    // and the step is refused whole rather than shortened to two, so row 2 stays first.
    for (int i = 0; i < 15; ++i) Packet(Record(10 + i, "say", "Ann", std::to_string(i)));
    OpenBox();
    Key(kPageUp);
    Wait(0.1);
    EXPECT_EQ(Method<int32_t>(hud_, "GetScroll"), 0);
    EXPECT_EQ(Hint(), "PGUP / PGDN   КЛИК ПО СТРОКЕ: ОТВЕТИТЬ");
    EXPECT_EQ(Rows().front(), "Ann говорит: 2");
}

TEST_F(BoxSuite, ARowWithALineIdStartsAnAnswerAndTheCrossCancelsIt) {
    Local("сервер", "server");
    Packet(Record(42, "say", "Ann", "как дела?"));
    OpenBox();
    // Row 0 is the local line. Its line id is 0, which also stands for "no answer" in TestReplyId,
    // so the click leaves things as they were.
    Click("row0");
    EXPECT_FALSE(FindVisible(Screen(), "replycancel")) << "a local line cannot be answered";
    EXPECT_EQ(Method<int32_t>(Box(), "TestReplyId"), 0);
    Click("row1");
    Object preview = FindVisible(Screen(), "replycancel");
    ASSERT_TRUE(preview);
    EXPECT_EQ(VisibleTexts(preview), (Lines{"↳ ОТВЕТ: Ann: как дела?", "ОТМЕНА  X"}));
    EXPECT_EQ(Method<int32_t>(Box(), "TestReplyId"), 42);
    Engine::InkWidget* row = Widget(FindVisible(Screen(), "row1"));
    // The row moves 8 to the right under the pointer and has to come back to 0 when the pointer
    // leaves.
    Engine::Hover(*row, true);
    EXPECT_FLOAT_EQ(row->translation.X, 8.0f);
    Engine::Hover(*row, false);
    EXPECT_FLOAT_EQ(row->translation.X, 0.0f);
    Click("replycancel");
    EXPECT_FALSE(FindVisible(Screen(), "replycancel"));
    EXPECT_EQ(Method<int32_t>(Box(), "TestReplyId"), 0);
}

TEST_F(BoxSuite, TheQuoteIsCutAtCharactersNeverInsideOne) {
    auto repeat = [](const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += unit;
        return text;
    };
    // The limit is 80 characters, not bytes; a longer quote becomes 77 characters and three dots,
    // again 80. "ж" takes two bytes in UTF-8, "€" three and the emoji four. With 76 "a" and ten
    // "€", the 77th character is the first "€", which must survive whole.
    const struct {
        std::string quote;
        std::string shown;
    } cases[] = {
        {repeat("a", 80), repeat("a", 80)},
        {repeat("a", 81), repeat("a", 77) + "..."},
        {repeat("ж", 80), repeat("ж", 80)},
        {repeat("ж", 81), repeat("ж", 77) + "..."},
        {repeat("a", 76) + repeat("€", 10), repeat("a", 76) + "€..."},
        {repeat("😀", 90), repeat("😀", 77) + "..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bundle().CallGlobal<Engine::String>("Vantorel.Tests.Chat.TestQuote", Engine::String(c.quote)).c_str(), c.shown);
    }
}

TEST_F(BoxSuite, EmoticonsJoinTheInputAfterASpace) {
    OpenBox();
    EXPECT_FALSE(FindVisible(Screen(), "emoticons"));
    Click("emotoggle");
    ASSERT_TRUE(FindVisible(Screen(), "emoticons"));
    Click("emo0");
    EXPECT_EQ(Typed(), ":)");
    Click("emo11");
    // The first emoticon went into an empty input without a space; the second gets one before it.
    // The C++ literal stands for \o/.
    EXPECT_EQ(Typed(), ":) \\o/");
    // TestType replaces what was typed. 198 characters and the joining space leave room for one
    // more, so this emoticon does not fit and is left out whole, not cut.
    Call(Box(), "TestType", Engine::String(std::string(198, 'x')));
    Click("emo7");
    EXPECT_EQ(Typed(), std::string(198, 'x')) << "never past 200 characters";
    Click("emotoggle");
    EXPECT_FALSE(FindVisible(Screen(), "emoticons"));
}

TEST_F(BoxSuite, ClosingResetsTabSearchAndScroll) {
    // Even numbers go to ooc, so tab 2 holds twenty lines, 0 to 38. Scrolled back by five, the
    // last row is the fifteenth of them, 28.
    for (int i = 0; i < 40; ++i) Packet(Record(10 + i, i % 2 ? "say" : "ooc", "Ann", std::to_string(i)));
    OpenBox();
    Click("tab2");
    Call(Box(), "TestSearchFor", Engine::String("Ann"));
    Wait(0.1);
    Key(kPageUp);
    Wait(0.1);
    EXPECT_EQ(Method<int32_t>(hud_, "GetTab"), 2);
    EXPECT_EQ(Method<int32_t>(hud_, "GetScroll"), 5);
    EXPECT_EQ(Rows().back(), "(( Ann: 28 ))");
    Close();
    EXPECT_EQ(Method<int32_t>(hud_, "GetTab"), 0);
    EXPECT_EQ(Method<int32_t>(hud_, "GetScroll"), 0);
    // 39 is a say line, which tab 2 would hide, so seeing it as the newest proves that the tab was
    // reset in the list as well as in GetTab.
    EXPECT_EQ(Visible(1), "Ann говорит: 39") << "no tab and no search";
    Wait(0.5);
    OpenBox();
    EXPECT_EQ(Rows().size(), 13u);
    EXPECT_EQ(Hint(), "PGUP / PGDN   КЛИК ПО СТРОКЕ: ОТВЕТИТЬ");
}

}  // namespace
}  // namespace ChatHud
