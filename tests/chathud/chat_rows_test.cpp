// A chat row as the log draws it: the channel's icon, colour and font style, the staff badge that
// narrows the text, the quote of the answered line, and every text over its black copy.
#include <algorithm>

#include "platform/engine/name_pool.h"
#include "tests/chathud/chat_fixture.h"

namespace ChatHud {
namespace {

using RowsSuite = ChatSuite;

struct Drawn {
    std::string icon;
    std::vector<const Engine::InkText*> texts;  // the coloured ones, in tree order
    size_t shadows = 0;
};

// Goes depth first, a widget before its children and the children in list order, so `texts` can be
// indexed by place in the row. The first image with a named part gives the icon; later images are
// passed over.
void Walk(const Engine::InkWidget* widget, Drawn& drawn) {
    if (auto* image = dynamic_cast<const Engine::InkImage*>(widget); image && drawn.icon.empty()) {
        drawn.icon = Engine::NamePool::Text(image->texturePart);
    }
    if (auto* text = dynamic_cast<const Engine::InkText*>(widget)) {
        if (IsShadow(*text)) {
            ++drawn.shadows;
        } else {
            drawn.texts.push_back(text);
        }
    }
    if (auto* compound = dynamic_cast<const Engine::InkCompoundWidget*>(widget)) {
        for (const auto& child : compound->children) Walk(child.Get(), drawn);
    }
}

TEST_F(RowsSuite, EachChannelHasItsIconColourAndStyle) {
    // `local` picks the way in: the server and announce lines are raised with Local, the others
    // arrive as packets from Ann.
    const struct {
        const char* channel;
        bool local;
        const char* icon;
        Engine::HDRColor color;
        const char* style;
    } cases[] = {
        {"say", false, "talk", {0.92f, 0.92f, 0.9f, 1}, "Medium"},
        {"shout", false, "talk", {1.15f, 0.95f, 0.55f, 1}, "Semi-Bold"},
        {"whisper", false, "talk", {0.62f, 0.68f, 0.74f, 1}, "Regular"},
        {"me", false, "npc", {0.80f, 0.62f, 1.15f, 1}, "Medium"},
        {"do", false, "npc", {0.55f, 0.85f, 1.05f, 1}, "Medium"},
        {"ooc", false, "control_panel", {0.55f, 0.55f, 0.58f, 1}, "Regular"},
        {"gooc", false, "control_panel", {0.368627f, 0.964706f, 1.0f, 1}, "Medium"},
        {"pm", false, "custom_position", {1.10f, 0.62f, 0.85f, 1}, "Medium"},
        {"admin", false, "scan", {1.1761f, 0.3809f, 0.3476f, 1}, "Medium"},
        {"radio", false, "control_panel", {0.92f, 0.92f, 0.9f, 1}, "Medium"},
        {"server", true, "control_panel", {1.1192f, 0.8441f, 0.2565f, 1}, "Medium"},
        {"announce", true, "control_panel", {1.25f, 0.45f, 0.40f, 1}, "Semi-Bold"},
    };
    // `c` must stay a reference, because `&c - cases` below is its index in the table. The log is
    // not emptied between cases: case 0 is read from row0 and radio (9) from row9, then server
    // (10) and announce (11) from row9 again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        if (c.local) {
            Local("текст", c.channel);
        } else {
            Packet(Record(1, c.channel, "Ann", "текст"));
        }
        Wait(0.1);
        Object log = FindVisible(Root(), "log");
        Drawn drawn;
        // The newest of at most ten rows.
        Walk(Widget(Find(log, "row" + std::to_string(std::min<long>(&c - cases, 9)))), drawn);
        EXPECT_EQ(drawn.icon, c.icon);
        // One coloured text means neither a badge nor a quote in the row. The assertion also
        // guards the read of `texts[0]` below.
        ASSERT_EQ(drawn.texts.size(), 1u);
        const Engine::InkText& text = *drawn.texts[0];
        EXPECT_NEAR(text.tint.Red, c.color.Red, 1e-4);
        EXPECT_NEAR(text.tint.Green, c.color.Green, 1e-4);
        EXPECT_NEAR(text.tint.Blue, c.color.Blue, 1e-4);
        EXPECT_EQ(Engine::NamePool::Text(text.fontStyle), c.style);
        EXPECT_EQ(text.fontSize, 32);
        EXPECT_EQ(drawn.shadows, 1u);
    }
}

TEST_F(RowsSuite, TheBadgeNarrowsTheTextAndTheQuoteStandsAbove) {
    // Both packets have the same number of fields. The second fills the badge (ADM) and the quoted
    // name and text (Bob, да), which the first leaves empty.
    Packet("CHAT|1|say|1|0|0|0||Ann|||||простой");
    Packet("CHAT|2|say|1|0|0|0|ADM|Ann||Bob|да||с бейджем");
    Wait(0.1);
    Object log = FindVisible(Root(), "log");
    Drawn plain;
    Walk(Widget(Find(log, "row0")), plain);
    Drawn badged;
    Walk(Widget(Find(log, "row1")), badged);
    ASSERT_EQ(plain.texts.size(), 1u);
    // In tree order these are the quote, the badge and the line itself; the indexes below depend
    // on it.
    ASSERT_EQ(badged.texts.size(), 3u);
    EXPECT_EQ(badged.texts[0]->text.c_str(), std::string("↳ Bob: да"));
    EXPECT_EQ(badged.texts[0]->fontSize, 24);
    EXPECT_EQ(badged.texts[0]->wrappingWidth, 0) << "the quote does not wrap";
    EXPECT_EQ(badged.texts[1]->text.c_str(), std::string("ADM"));
    EXPECT_EQ(badged.texts[2]->text.c_str(), std::string("Ann говорит: с бейджем"));
    EXPECT_GT(plain.texts[0]->wrappingWidth, 0);
    // Both rows stand in one log, so the difference is what the badge takes from the wrapping
    // width, 74 units, whatever the full width is.
    EXPECT_FLOAT_EQ(plain.texts[0]->wrappingWidth - badged.texts[2]->wrappingWidth, 74.0f);
    EXPECT_EQ(badged.shadows, 2u) << "the quote and the line; the badge is ink on cyan";
}

}  // namespace
}  // namespace ChatHud
