#pragma once
// The wardrobe's ground: two uniform records with Russian names and one without a name, lists
// of the police wardrobe as the server writes them, the window opened with a ready page, the
// page's events read back as JSON, and what the camera shows.
#include <string>
#include <vector>

#include "tests/factions/factions_fixture.h"

namespace Factions {

// One "I|" record: item id, slot key, minimum rank and its name, the server's state.
struct WardrobeItem {
    std::string id;
    std::string slot;
    int state = 0;
    int min = 1;
    std::string minName = "Рядовой";
};

inline constexpr const char* kHelmet = "Items.Test_PatrolHelmet";    // "Шлем патрульного"
inline constexpr const char* kJacket = "Items.Test_PatrolJacket";    // "Куртка патрульного"
inline constexpr const char* kBoots = "Items.Test_PatrolBoots";      // no display name

class WardrobeSuite : public FactionsSuite {
protected:
    void SetUp() override;
    void TearDown() override;

    Object Wardrobe() { return System("Vantorel.Jobs.VantorelWardrobeSystem"); }
    // The police wardrobe's list: the head (open or not, the message "-"), then the records.
    static std::string List(bool open, const std::vector<WardrobeItem>& items, const std::string& more = "");
    // The page ready and focused, the list asking to open: the window opens.
    void OpenWith(const std::vector<WardrobeItem>& items);
    bool IsOpen() { return Method<bool>(Wardrobe(), "IsOpen"); }
    void Web(const std::string& event, const std::string& data) { Call(Wardrobe(), "OnWeb", Engine::String(event), Engine::String(data)); }
    // The data of the last event of that name, parsed.
    nlohmann::json Last(const std::string& event);
    // The states of the last list shown, by item id.
    std::vector<std::pair<std::string, int>> States();
    // "first" or "third", with " pose " and the heading while the pose view is on.
    std::string View();
    // The player's attachment slot ("Head") shows the item from now on.
    void Wear(const std::string& slot, const std::string& record);
    // Forgets what was recorded, once no script error came of it.
    void Clear() {
        EXPECT_EQ(Bundle().Errors(), "");
        Bundle().Forget();
    }
    // The page focus asked for, in order.
    std::vector<bool> FocusAsked();
};

}  // namespace Factions
