// The ink faction terminal: modes, tabs and the lists they ask for, the views drawn from the
// server's records, and the buttons' commands.
#include <algorithm>

#include "platform/engine/ink_popups.h"
#include "tests/factions/menus_fixture.h"

namespace Factions {
namespace {

class Terminal : public MenusSuite {
protected:
    bool HasLine(const std::string& start) {
        Lines texts = Texts();
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.starts_with(start); });
    }
    // The first text inside the named widget, or an empty string when the widget is missing, is no
    // compound widget or holds no text. A wrong button therefore fails the comparison in the test
    // instead of dereferencing null.
    std::string ButtonText(const std::string& name) {
        auto* canvas = dynamic_cast<Engine::InkCompoundWidget*>(ScriptFace::FindWidget(Screen(), name, true));
        Lines texts = canvas ? Texts(canvas) : Lines{};
        return texts.empty() ? std::string() : texts.front();
    }
};

// n records made by `record` from their number, after the head.
template <class Record>
std::string Records(const std::string& head, int n, Record record) {
    // Every record brings its own leading "~", so head "H" with n = 2 gives "H~" + record(1) + "~"
    // + record(2), and n = 0 gives the bare head.
    std::string text = head;
    for (int i = 1; i <= n; ++i) text += "~" + record(i);
    return text;
}

// One way of opening the terminal and what must follow from it. `tab` is the tab asked for and
// `start` the one really shown; they differ when the mode lacks the asked tab. `sent` is the
// complete list of commands, so an extra request fails the case too.
struct ModeCase {
    const char* mode;
    const char* tab;
    const char* start;
    Lines sent;
    Lines header;  // the edge caption, the brand, the title, the tab buttons and "Обновить"; empty: not checked
};

TEST_F(Terminal, OpensOnTheAskedTabWhenTheModeHasItElseTheFirstAndAsksForItsList) {
    // The rows cover an empty tab, a tab the mode has and a tab it lacks: police has no "stash"
    // and falls back to "wanted", org has no "wanted" and falls back to "faction". The "base" tab
    // sends nothing, because it has no list to load until somebody searches.
    const ModeCase cases[] = {
        {"police", "", "wanted", {"/mdt_wanted"},
         {"NCPD MDT  BUILD 2077.11  CJIS LINK", "NCPD  MOBILE DATA TERMINAL", "MDT", "Розыск", "Вызовы", "База", "Штрафы", "Фракция", "Обновить"}},
        {"police", "fines", "fines", {"/mdt_fines"}, {}},
        {"police", "base", "base", {}, {}},
        {"police", "stash", "wanted", {"/mdt_wanted"}, {}},
        {"medic", "", "calls", {"/mdt_calls"},
         {"TTI DISPATCH  PLATINUM GRID", "TRAUMA TEAM INTERNATIONAL  ·  DISPATCH", "ДИСПЕТЧЕР", "Вызовы", "Фракция", "Обновить"}},
        {"medic", "faction", "faction", {"/fac_roster"}, {}},
        {"org", "stash", "stash", {"/stash"}, {"SECURE CHANNEL  CREW LINK", "СВОИ", "Valentinos", "Фракция", "Общак", "Обновить"}},
        {"org", "wanted", "faction", {"/fac_roster"}, {}},
    };
    for (const ModeCase& mode : cases) {
        SCOPED_TRACE(std::string(mode.mode) + " " + mode.tab);
        // GoogleTest has already run SetUp once before the body and runs TearDown once more after
        // it. The calls in the loop give each case a fresh screen and an empty command record, so
        // both methods must bear being run again.
        SetUp();
        OpenTerminal(mode.mode, mode.tab);
        EXPECT_EQ(TerminalTab(), mode.start);
        EXPECT_EQ(Sent(), mode.sent);
        if (!mode.header.empty()) {
            Lines texts = Texts();
            // The "NC.NET" text is not part of the expected header; left in, it would shift the
            // positions compared below.
            std::erase_if(texts, [](const std::string& text) { return text.starts_with("NC.NET"); });
            // Guards the iterator arithmetic of the next check: begin() + header.size() must not
            // run past the end when fewer texts were drawn.
            ASSERT_GE(texts.size(), mode.header.size());
            // Only the leading texts are compared, in drawing order. What the tab's own view
            // writes after "Обновить" is left to the other tests.
            EXPECT_EQ(Lines(texts.begin(), texts.begin() + mode.header.size()), mode.header);
            EXPECT_TRUE(Shows("Esc закрыть"));
        }
        TearDown();
    }
}

TEST_F(Terminal, ANonTerminalModeOrAPopupLayerThatIsNotUpOpensNothing) {
    EXPECT_FALSE(Bundle().CallGlobal<bool>("Vantorel.Tests.Factions.Menus.TestMenusOpenTerminal", Engine::String("gang"), Engine::String(""),
                                           Engine::String("x")));
    // The second attempt uses "police", a mode that opens in the other tests, so here the refusal
    // can only come from the popup layer. A refused opening must not ask for a list either, hence
    // the empty Sent() at the end.
    Engine::SetCustomPopupManagerReady(false);
    EXPECT_FALSE(Bundle().CallGlobal<bool>("Vantorel.Tests.Factions.Menus.TestMenusOpenTerminal", Engine::String("police"), Engine::String(""),
                                           Engine::String("x")));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Terminal, TabButtonsShowTheirTabAndAskForItsListAndRefreshAsksAgain) {
    OpenTerminal("police", "");
    Click("tab:calls");
    Click("refresh");
    Click("tab:base");
    Click("refresh");
    Click("tab:faction");
    EXPECT_EQ(TerminalTab(), "faction");
    // Six steps, four commands: opening asks for the wanted list, the calls tab and its refresh
    // each ask for the calls, "base" and its refresh ask for nothing, and "faction" asks for the
    // roster.
    EXPECT_EQ(Sent(), (Lines{"/mdt_wanted", "/mdt_calls", "/mdt_calls", "/fac_roster"}));
    EXPECT_TRUE(Shows("Загрузка")) << "the roster before its first answer";
}

TEST_F(Terminal, EscapeClosesIt) {
    OpenTerminal("medic", "");
    // Closing is checked on both sides: the script must no longer count the terminal as open, and
    // the engine must have no popup attached.
    EXPECT_TRUE(Engine::ReleaseUiAction("cancel"));
    EXPECT_FALSE(TerminalOpen());
    EXPECT_TRUE(Engine::AttachedPopups().empty());
}

// A call as the server writes it: id, service, caller, text, age in seconds, taker, the "mine"
// flag and the three coordinates. An empty taker means nobody has accepted it; the flag, not the
// taker's name, tells the player's own call from another's.
std::string CallRecord(int id, const std::string& taker, bool mine) {
    return std::to_string(id) + "|police|Caller" + std::to_string(id) + "|Shots fired|180|" + taker + "|" + (mine ? "1" : "0") + "|100|200|30";
}

TEST_F(Terminal, CallsShowWhoTookThemWithAcceptForNobodysAndMarkForMine) {
    OpenTerminal("police", "calls");
    // One call for each of the three states, then a record with only three fields. The age of 180
    // seconds comes out as 180 / 60 = 3 minutes in the lines below.
    Data("MDT|CALLS~" + CallRecord(5, "", false) + "~" + CallRecord(6, "Ann Lee", true) + "~" + CallRecord(7, "Kim", false) + "~8|police|short");
    EXPECT_EQ(Count("call"), 3) << "the short record is skipped";
    EXPECT_TRUE(Shows("#5   Caller5: Shots fired   ·   3 мин назад"));
    EXPECT_TRUE(Shows("Никто не принял"));
    EXPECT_EQ(ButtonText("accept:5"), "Принять");
    EXPECT_TRUE(Shows("Вы приняли вызов"));
    EXPECT_EQ(ButtonText("accept:6"), "Метка");
    EXPECT_TRUE(Shows("#7   Caller7: Shots fired   ·   3 мин назад   ·   принял Kim"));
    EXPECT_EQ(ScriptFace::FindWidget(Screen(), "accept:7", true), nullptr) << "others' calls have no button";
}

TEST_F(Terminal, AcceptingACallSendsItPutsItOnTheMapAndAsksTheListAgain) {
    OpenTerminal("police", "calls");
    Data("MDT|CALLS~" + CallRecord(5, "", false) + "~" + CallRecord(6, "Ann Lee", true));
    Click("accept:5");
    // Seen() holds commands and map calls in one sequence, so this checks the order as well:
    // accept first, then the marker built from the record's own id, service, coordinates and text,
    // and last a new request for the list.
    EXPECT_EQ(Seen(), (Lines{"send /mdt_calls", "send /accept_call 5", "addcall 5 police 100 200 30 Caller5: Shots fired", "send /mdt_calls"}));
    EXPECT_TRUE(Shows("Вызов #5: метка на карте"));
    Click("accept:6");
    Lines seen = Seen();
    // Seen() keeps growing, so the first four entries, already checked above, are skipped. Call 6
    // carries the "mine" flag: no second /accept_call goes out, and "takecall" follows the marker.
    EXPECT_EQ(Lines(seen.begin() + 4, seen.end()), (Lines{"addcall 6 police 100 200 30 Caller6: Shots fired", "takecall 6", "send /mdt_calls"}))
        << "mine is only marked and routed";
}

TEST_F(Terminal, NoCallsSaysSo) {
    OpenTerminal("medic", "");
    // A head without records is a valid answer meaning an empty list, and the view must say so in
    // words.
    Data("MDT|CALLS");
    EXPECT_TRUE(Shows("Открытых вызовов нет"));
}

// One list longer than its view, or short enough to fit: `text` is the server's answer, `row` the
// widget name each drawn row carries, and `shown` how many of them must exist.
struct RowsCase {
    const char* mode;
    const char* tab;
    std::string text;
    const char* row;
    int shown;
};

TEST_F(Terminal, ListsShowOnlyTheRowsTheScreenHolds) {
    auto call = [](int i) { return CallRecord(i, "", false); };
    auto member = [](int i) { return std::to_string(i) + "|Member " + std::to_string(i) + "|1|Боец|online|"; };
    auto stash = [](int i) { return "S|" + std::to_string(i) + "|Items.Test_Junk|1"; };
    // The player's own items are numbered from 101, so their ids stay apart from those used for
    // the stash.
    auto own = [](int i) { return "P|" + std::to_string(100 + i) + "|Items.Test_Junk|1"; };
    // The long lists have exactly one record more than fits: 11 calls give 10 rows, 13 members or
    // stash items give 12, and 10 own items give 9. The last case, 3 of 3, shows that the row
    // count follows the list when there is room.
    const RowsCase cases[] = {
        {"medic", "calls", Records("MDT|CALLS", 11, call), "call", 10},
        {"org", "faction", Records("FAC|ROSTER|Valentinos|Босс|1", 13, member), "member", 12},
        {"org", "stash", Records("STASH|Valentinos|5000|0", 13, stash), "stashitem", 12},
        {"org", "stash", Records("STASH|Valentinos|5000|0", 10, own), "ownitem", 9},
        {"org", "stash", Records("STASH|Valentinos|5000|0", 3, stash), "stashitem", 3},
    };
    for (const RowsCase& rows : cases) {
        SCOPED_TRACE(rows.row);
        SetUp();
        OpenTerminal(rows.mode, rows.tab);
        Data(rows.text);
        EXPECT_EQ(Count(rows.row), rows.shown);
        TearDown();
    }
}

TEST_F(Terminal, TheWantedAndFinesListsWriteEachRecordOnALine) {
    OpenTerminal("police", "");
    // Level 7 is cut to 5 while 2 stays as it is, and the two-field record at the end gets no
    // line, which leaves two lines for three records.
    Data("MDT|WANTED~12|Jack Doe|7|угон~13|Kim|2|драка~14|short");
    EXPECT_TRUE(Shows("В РОЗЫСКЕ СЕЙЧАС"));
    EXPECT_EQ(Count("line"), 2);
    EXPECT_TRUE(Shows("5*   #12  Jack Doe   ·   угон")) << "the level shows at most 5";
    EXPECT_TRUE(Shows("2*   #13  Kim   ·   драка"));
    Click("tab:fines");
    // The last field tells paid (1) from unpaid (0).
    Data("MDT|FINES~12:30|12|Jack Doe|500|парковка|Sgt. Ray|1~13:00|13|Kim|1500|драка|Ray|0");
    EXPECT_TRUE(Shows("12:30   #12 Jack Doe   €$ 500   парковка   (Sgt. Ray)   оплачен"));
    EXPECT_TRUE(Shows("13:00   #13 Kim   €$ 1500   драка   (Ray)   не оплачен"));
    // A later answer replaces the earlier one, so the two fines above must give way to the empty
    // text.
    Data("MDT|FINES");
    EXPECT_TRUE(Shows("Штрафов нет"));
}

TEST_F(Terminal, DataForAnotherTabIsKeptAndShownWhenItOpens) {
    OpenTerminal("police", "");
    Data("MDT|CALLS~" + CallRecord(5, "", false));
    // The calls arrive while "wanted" is showing and must not be drawn there. After the click no
    // further data comes, so the row that appears can only be built from the kept answer.
    EXPECT_EQ(Count("call"), 0);
    Click("tab:calls");
    EXPECT_EQ(Count("call"), 1);
}

TEST_F(Terminal, TheDatabaseSearchesWhatWasTypedAndSaysWhenNobodyIsFound) {
    OpenTerminal("police", "base");
    Click("find");
    EXPECT_TRUE(Sent().empty()) << "nothing typed";
    // The outer spaces are trimmed and the inner one stays, so the server gets the full name as a
    // single argument text.
    Type("search", "  Jack Doe ");
    Click("find");
    EXPECT_EQ(Sent(), Lines{"/mdt_find Jack Doe"});
    Data("MDT|PERSON");
    EXPECT_TRUE(Shows("Никого не найдено"));
    Data("MDT|PERSON~12|Jack");
    EXPECT_TRUE(Shows("Никого не найдено")) << "a person record too short is none";
    // Nothing is typed again here. Both answers above redrew the view, and the search must still
    // find the old text in the input.
    Click("find");
    EXPECT_EQ(Sent(), (Lines{"/mdt_find Jack Doe", "/mdt_find Jack Doe"})) << "the typed text survives the redraws";
}

TEST_F(Terminal, APersonIsWrittenAsTextLinesWithItsRecords) {
    OpenTerminal("police", "base");
    // After the person come five records. The two fines, one of them unpaid, give "Штрафы: 2, не
    // оплачено 1", and the single "jail" gives one arrest. The person's last number, 2, is the
    // count of matches. The "bad" record has no fields and gets no line.
    Data("MDT|PERSON~12|Jack Doe|NCPD|Сержант|3|угон|1|1|2~fine|12:30|1500|парковка|Ray|0~jail|13:00|15|драка|Kim|0~wanted|14:00|3|угон|Ray|0~fine|15:00|200|мусор|Ray|1~bad");
    Lines texts = Texts();
    auto head = std::find(texts.begin(), texts.end(), "Jack Doe   ID 12   в сети, сейчас в камере   РОЗЫСК 3*");
    ASSERT_NE(head, texts.end());
    // Compares everything from the person's heading to the last text on the screen, so a missing,
    // extra or reordered line fails. The ASSERT above is needed because `head` would otherwise be
    // a useless start for the range.
    EXPECT_EQ(Lines(head, texts.end()),
              (Lines{"Jack Doe   ID 12   в сети, сейчас в камере   РОЗЫСК 3*", "Фракция: NCPD, Сержант", "Розыск: 3*, угон",
                     "Штрафы: 2, не оплачено 1   ·   Судимости (аресты): 1", "Совпадений 2, показан первый", "Записи",
                     "Штраф €$ 1 500   парковка, Ray · 12:30   не оплачен", "Арест, 15 мин   драка, Kim · 13:00", "wanted, уровень 3   угон, Ray · 14:00",
                     "Штраф €$ 200   мусор, Ray · 15:00   оплачен"}));
    Data("MDT|PERSON~13|Kim||||0||0|0|1");
    EXPECT_TRUE(Shows("Kim   ID 13   не в сети"));
    EXPECT_TRUE(Shows("Фракция: нет"));
    EXPECT_TRUE(Shows("Розыск: нет"));
    EXPECT_TRUE(Shows("Записей нет"));
}

// Three members, ready to be put straight after a roster head thanks to the leading "~". Their
// ranks are 3, 0 and 1 and their states duty, offline and online; the last field is when an absent
// member was last seen.
const std::string kRoster = "~12|Jack|3|Капитан|duty|~13|Kim|0|Новичок|offline|вчера~14|Lee|1|Боец|online|";

TEST_F(Terminal, TheRosterCountsWhoIsOnlineAndGivesLeadersTheirButtons) {
    OpenTerminal("org", "");
    Data("FAC|ROSTER|Valentinos|Босс|1" + kRoster);
    // Being on duty counts as online: Jack and Lee make 2 of 3.
    EXPECT_TRUE(Shows("СОСТАВ Valentinos: 3, в сети 2   ·   ваш ранг Босс"));
    EXPECT_TRUE(Shows("#12  Jack   ·   Капитан   ·   на смене"));
    EXPECT_TRUE(Shows("#13  Kim   ·   Новичок   ·   не в сети, вчера"));
    EXPECT_TRUE(Shows("#14  Lee   ·   Боец   ·   в сети"));
    // Each rank command starts from the rank in the last roster, not from earlier clicks: Jack has
    // 3, so up sends 4 and down then sends 2. Kim is at 0 already and down sends 0, never a
    // negative rank.
    Click("up:12");
    Click("down:12");
    Click("down:13");
    Click("kick:14");
    Click("invite");
    EXPECT_EQ(Seen(), (Lines{"send /fac_roster", "send /fac_rank 12 4", "send /fac_rank 12 2", "send /fac_rank 13 0", "send /fac_kick 14", "invite",
                             "send /jobs_near", "send /fac_roster"}));
}

TEST_F(Terminal, LeadersSetSalariesFromTheTypedRankAndAmount) {
    OpenTerminal("police", "faction");
    Data("FAC|ROSTER|NCPD|Шеф|1" + kRoster);
    Data("FAC|RANKS~0|Новичок|100~1|Боец|200");
    EXPECT_TRUE(Shows("ЗАРПЛАТЫ ЗА 30 МИН СМЕНЫ"));
    EXPECT_TRUE(Shows("1  Боец   €$ 200"));
    // Both inputs are cleaned before sending: " 1" becomes 1 and "1 500" becomes 1500. The first
    // click has a rank but no amount and must send nothing; the rank typed before it still counts
    // for the second click.
    Type("rank", " 1");
    Click("salary");
    EXPECT_EQ(Sent(), Lines{"/fac_roster"}) << "no amount, nothing sent";
    Type("salaryamount", "1 500");
    Click("salary");
    EXPECT_EQ(Sent(), (Lines{"/fac_roster", "/setsalary 1 1500"}));
}

TEST_F(Terminal, NonLeadersAndHeadsWithoutTheLeaderFieldGetNoLeaderButtons) {
    // A head that lacks the leader field must be treated like one that says 0, so leader rights
    // need an explicit 1.
    for (const char* head : {"FAC|ROSTER|Valentinos|Боец|0", "FAC|ROSTER|Valentinos|Боец"}) {
        SCOPED_TRACE(head);
        SetUp();
        OpenTerminal("org", "");
        Data(head + kRoster);
        // Proves that the roster was accepted and drawn; otherwise the missing buttons below could
        // just mean an empty view.
        EXPECT_EQ(Count("member"), 3);
        EXPECT_EQ(ScriptFace::FindWidget(Screen(), "up:12", true), nullptr);
        EXPECT_EQ(ScriptFace::FindWidget(Screen(), "kick:12", true), nullptr);
        EXPECT_EQ(ScriptFace::FindWidget(Screen(), "invite", true), nullptr);
        TearDown();
    }
}

TEST_F(Terminal, TheInputsTakeTheirLengths) {
    struct {
        const char* mode;
        const char* tab;
        const char* data;
        const char* input;
        int32_t limit;
    } const cases[] = {
        {"police", "base", "", "search", 40},
        {"org", "faction", "FAC|ROSTER|Valentinos|Босс|1", "rank", 2},
        {"org", "faction", "FAC|ROSTER|Valentinos|Босс|1", "salaryamount", 6},
        {"org", "stash", "", "amount", 9},
    };
    for (const auto& input : cases) {
        SCOPED_TRACE(input.input);
        SetUp();
        OpenTerminal(input.mode, input.tab);
        Data(input.data);
        EXPECT_EQ(Limit(input.input), input.limit);
        TearDown();
    }
}

TEST_F(Terminal, ALeaderWhoIsNoLongerOneLosesTheLeaderBox) {
    OpenTerminal("org", "");
    Data("FAC|ROSTER|Valentinos|Босс|1" + kRoster);
    // The box must exist first, or its absence after the second roster would prove nothing. The
    // window stays open in between, so the redraw itself has to remove it.
    EXPECT_NE(ScriptFace::FindWidget(Screen(), "leaderbox", true), nullptr);
    Data("FAC|ROSTER|Valentinos|Боец|0" + kRoster);
    EXPECT_EQ(ScriptFace::FindWidget(Screen(), "leaderbox", true), nullptr);
    EXPECT_EQ(ScriptFace::FindWidget(Screen(), "up:12", true), nullptr);
}

TEST_F(Terminal, TheStashTakesAndPutsWholeStacksAndOnlyLeadersWithdraw) {
    OpenTerminal("org", "stash");
    // S records lie in the stash and P records are the player's own. Each ends in its quantity,
    // which the buttons send along: "take:3" gives "/stash_take 3 5" for the whole stack of five.
    // The short S record gets no row.
    Data("STASH|Valentinos|5000|1~S|3|Items.Test_Junk|5~P|99|Items.Test_Junk|2~S|4|short");
    EXPECT_TRUE(Shows("ОБЩАК: €$ 5000"));
    EXPECT_EQ(Count("stashitem"), 1);
    Click("take:3");
    Click("put:99");
    // Deposit and withdraw share this input, and the text must outlast the first click, as both
    // commands carry 1000.
    Type("amount", "1 000");
    Click("deposit");
    Click("withdraw");
    EXPECT_EQ(Sent(), (Lines{"/stash", "/stash_take 3 5", "/stash_put 99 2", "/fdeposit 1000", "/fwithdraw 1000"}));
    // The same window now gets heads without records. Withdraw must go when the flag is 0 and also
    // when it is absent, and the earlier items must give way to the empty text.
    for (const char* head : {"STASH|Valentinos|5000|0", "STASH|Valentinos|5000"}) {
        Data(head);
        EXPECT_EQ(ScriptFace::FindWidget(Screen(), "withdraw", true), nullptr) << head;
        EXPECT_TRUE(Shows("Пусто"));
    }
}

}  // namespace
}  // namespace Factions
