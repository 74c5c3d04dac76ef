// The page's messages among the stand-in game's scripted player events: the event before the
// first "|", the rest its data, kept as it stands.
#include "tools/gamehost/player_events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <variant>

namespace {

// Each case is written as a one-line file and loaded for real, so both the split and the refusal
// are checked through LoadPlayerEvents. A missing bar, or a bar with nothing after it, gives empty
// data; an empty event is refused.
TEST(PagePlayerEvent, TheEventIsWhatComesBeforeTheFirstBar) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "page_events.jsonl";
    const struct {
        const char* line;
        const char* event;  // null: the file is refused
        const char* data;
    } cases[] = {
        {R"({"at": 4, "page": "fuel:buy|34.5|bank|petrol"})", "fuel:buy", "34.5|bank|petrol"},
        {R"({"at": 4, "page": "dealer:close"})", "dealer:close", ""},
        {R"({"at": 4, "page": "garage:pick|"})", "garage:pick", ""},
        {R"({"at": 4, "page": "dealer:buy|Vehicle.x|cash|{\"a\":\"б\"}"})", "dealer:buy", "Vehicle.x|cash|{\"a\":\"б\"}"},
        {R"({"at": 4, "page": "|0"})", nullptr, nullptr},
        {R"({"at": 4, "page": ""})", nullptr, nullptr},
        {R"({"at": 4, "page": 7})", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The temporary stream closes at the end of this statement, so the line is on disk before
        // the load, and each opening truncates the previous case's text.
        std::ofstream(path) << c.line << '\n';
        std::string error;
        auto events = GameHost::LoadPlayerEvents(path, error);
        ASSERT_EQ(events.has_value(), c.event != nullptr) << error;
        if (!c.event) {
            // Only the end is compared, as the text before the line number 1 is left open.
            EXPECT_TRUE(error.ends_with(":1: a page line is \"page\": \"event|data\"")) << error;
            continue;
        }
        ASSERT_EQ(events->size(), 1u);
        const auto* page = std::get_if<GameHost::PlayerAction::Page>(&(*events)[0].action);
        // Stops here when another action was parsed, before the pointer is used.
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->event, c.event);
        EXPECT_EQ(page->data, c.data);
    }
    std::filesystem::remove(path);
}

}  // namespace
