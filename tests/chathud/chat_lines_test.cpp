// The server's "CHAT|" records as the chat composes them: every channel's text, the reply, the
// ping and its sound, the body's "/" joins, the records that are short or junk, and the traces.
#include "platform/engine/game_time.h"
#include "platform/engine/session_state.h"
#include "tests/chathud/chat_fixture.h"

namespace ChatHud {
namespace {

using LinesSuite = ChatSuite;

TEST_F(LinesSuite, EachChannelComposesItsOwnText) {
    const struct {
        const char* channel;
        const char* flags;
        const char* text;
    } cases[] = {
        {"say", "", "Ann говорит: привет"},
        {"me", "", "* Ann привет"},
        {"do", "", "* привет (( Ann ))"},
        {"try", "ok", "* Ann привет  [УДАЧНО]"},
        {"try", "", "* Ann привет  [НЕУДАЧНО]"},
        {"try", "ping", "* Ann привет  [НЕУДАЧНО]"},
        {"shout", "", "Ann кричит: привет!"},
        {"whisper", "", "Ann шепчет: привет"},
        {"ooc", "", "(( Ann: привет ))"},
        {"gooc", "", "[OOC] Ann: привет"},
        {"pm", "", "[ЛС от Ann] привет"},
        {"pm", "out", "[ЛС для Ann] привет"},
        {"admin", "", "[A] Ann: привет"},
        {"radio", "", "привет"},
        {"", "", "привет"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " flags '" + c.flags + "'");
        EXPECT_TRUE(Packet(Record(3, c.channel, "Ann", "привет", c.flags)));
        Lines fields = LastFields();
        // Guards the indexes below: 2 is the composed text and 5 the quote, which has the same
        // form whatever the channel.
        ASSERT_EQ(fields.size(), 11u);
        EXPECT_EQ(fields[2], c.text);
        EXPECT_EQ(fields[5], "Ann: привет") << "the quote of an answer";
    }
}

TEST_F(LinesSuite, ARecordKeepsItsPartsAndTheArrivalClock) {
    // Two days, 7 h, 5 min and 59 s: the clock must drop the days and cut the seconds, giving
    // 07:05 and not 07:06.
    Engine::SetGameTimeSeconds(86400 * 2 + 7 * 3600 + 5 * 60 + 59);
    // The body arrives as the fields a, b, an empty one and c, and becomes "a/b//c"; the empty
    // field keeps its place. "ping" is found as one word among the flags, and "out" has no effect
    // on a say line.
    EXPECT_TRUE(Packet("CHAT|42|say|12|1|2|3|ADM|Ann||Bob|как дела?|ping out|a|b||c"));
    EXPECT_EQ(LastLine(), "42|say|Ann говорит: a/b//c|ADM|Bob: как дела?|Ann: a/b//c|ping|Ann|a/b//c|ping out|07:05");
}

TEST_F(LinesSuite, EmptyBadgeReplyAndFlagsStillMakeALine) {
    EXPECT_TRUE(Packet("CHAT|5|say|12|0|0|0||Ann|||||a|b"));
    EXPECT_EQ(LastFields()[2], "Ann говорит: a/b");
    Wait(0.1);
    EXPECT_THAT(RowTexts(FindVisible(Root(), "log")), testing::ElementsAre("Ann говорит: a/b"));
}

TEST_F(LinesSuite, AReplyNeedsTheAnsweredText) {
    const struct {
        const char* names;
        // The text decides: without a name the reply is still made, but without a text there is
        // none, even when a name is given.
        const char* reply;
    } cases[] = {
        {"Bob|да", "Bob: да"},
        {"|да", ": да"},
        {"Bob|", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        Packet(std::string("CHAT|1|say|1|0|0|0||Ann||") + c.names + "||текст");
        EXPECT_EQ(LastFields()[4], c.reply);
    }
}

TEST_F(LinesSuite, ShortAndJunkRecordsAreDroppedWithoutAScriptError) {
    const struct {
        const char* record;
        int fields;
    } cases[] = {
        {"CHAT|5|say|12|0|0|0||Ann||||a", 13},
        {"CHAT|", 2},
        {"CHAT|||||||||||", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // Empties the recorded calls, so Traces() holds this record's line alone.
        Bundle().Recording().Clear();
        // True although the record is dropped: the chat has taken the packet, it just makes no
        // line of it.
        EXPECT_TRUE(Packet(c.record));
        EXPECT_EQ(LastLine(), "none");
        EXPECT_EQ(Traces(), Lines{"[chat] chat packet dropped, fields " + std::to_string(c.fields)});
    }
    // Junk in every field still makes a line: a line id that is no number is 0.
    for (const char* junk : {"CHAT|x|||nan|inf|-|||||||", "CHAT|12abc|say|~|1e40|||||||||", "CHAT| 7|me|||||||||||"}) {
        SCOPED_TRACE(junk);
        EXPECT_TRUE(Packet(junk));
        // "12abc" and " 7" give 0 as well, so the id must be a number as a whole; neither a
        // leading number nor one after a space is accepted.
        EXPECT_EQ(LastFields()[0], "0");
    }
    // The id is larger than an int32 can hold. Only the absence of a script error is checked here,
    // not the id that results.
    EXPECT_TRUE(Packet("CHAT|99999999999|say|||||||||||"));
    Wait(0.2);
    EXPECT_EQ(Bundle().Errors(), "");
}

TEST_F(LinesSuite, ALineThatNamesThePlayerPings) {
    size_t before = Engine::PlayedSoundEvents().size();
    Packet(Record(1, "say", "Ann", "тихо"));
    // A line without the flag is silent, so the sound found below belongs to the ping.
    EXPECT_EQ(Engine::PlayedSoundEvents().size(), before);
    Packet(Record(2, "say", "Ann", "эй, ты", "ping"));
    Lines played = Engine::PlayedSoundEvents();
    EXPECT_EQ(Lines(played.begin() + static_cast<std::ptrdiff_t>(before), played.end()), Lines{"ui_menu_onpress"});
    Wait(0.1);
    EXPECT_TRUE(FindVisible(Root(), "ping")) << "the row's red marker";
}

TEST_F(LinesSuite, TracesGiveTheBodysLengthOnlyAndStopAtSixty) {
    Answer("TestChatLinked", true);
    Packet(Record(7, "say", "Ann", "секрет"));
    Answer("TestChatLinked", false);
    Packet(Record(8, "ooc", "Ann", "abc"));
    // "секрет" is six letters of two bytes each in UTF-8, hence 12. The body itself must not
    // appear in the log.
    EXPECT_EQ(Traces(), (Lines{"[chat] chat line say #7, body 12 bytes, to the page yes",
                               "[chat] chat line ooc #8, body 3 bytes, to the page no, ink"}));
    for (int i = 0; i < 70; ++i) Packet(Record(100 + i, "say", "Ann", "x"));
    Lines traces = Traces();
    ASSERT_EQ(traces.size(), 60u);
    // Two traces were written before the loop, which leaves 58 of the sixty for it: ids 100 to
    // 157.
    EXPECT_EQ(traces.back(), "[chat] chat line say #157, body 1 bytes, to the page no, ink");
}

TEST_F(LinesSuite, LocalLinesAreShownAsGiven) {
    EXPECT_FALSE(Packet("ANNOUNCE|Рестарт"));
    Lines announce = LastFields();
    // Local lines have the id 0, which is why they cannot be answered.
    EXPECT_EQ((Lines{announce[0], announce[1], announce[2]}), (Lines{"0", "announce", "ОБЪЯВЛЕНИЕ: Рестарт"}));
    EXPECT_TRUE(Packet("RPMSG|<b>Готово</b>"));
    Lines message = LastFields();
    EXPECT_EQ((Lines{message[0], message[1], message[2]}), (Lines{"0", "server", "<b>Готово</b>"}));
    Wait(0.1);
    // The tags come out as plain characters; the chat does not read them as markup.
    EXPECT_THAT(RowTexts(FindVisible(Root(), "log")), testing::ElementsAre("ОБЪЯВЛЕНИЕ: Рестарт", "<b>Готово</b>"));
}

}  // namespace
}  // namespace ChatHud
