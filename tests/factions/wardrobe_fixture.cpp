/*
 * Gives the wardrobe tests known clothing records and turns what the scripts sent to the page back
 * into plain values. SetUp describes the records on top of the base suite, and TearDown drops them
 * before the base goes down. A test builds a list with List, delivers it through Packet or
 * OpenWith, and reads the result with Last or States, which look at the newest recorded event.
 * Wear changes the player's side, against which the scripts compare the list.
 */
#include "tests/factions/wardrobe_fixture.h"

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_world.h"
#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "tests/scriptface/game_thread_natives.h"

namespace Factions {

void WardrobeSuite::SetUp() {
    FactionsSuite::SetUp();
    // The tests play the game thread, where the camera switches at once.
    ScriptFace::AddGameThreadCheck();
    Engine::ItemRecordFacts helmet;
    helmet.category = "Clothing";
    helmet.equipArea = "Head";
    helmet.displayName = "Шлем патрульного";
    Engine::DescribeItemRecord(Engine::TweakDBIdOf(kHelmet), helmet);
    Engine::ItemRecordFacts jacket;
    jacket.category = "Clothing";
    jacket.equipArea = "OuterChest";
    jacket.displayName = "Куртка патрульного";
    Engine::DescribeItemRecord(Engine::TweakDBIdOf(kJacket), jacket);
    // Without a displayName the page shows the record id in place of a name.
    Engine::ItemRecordFacts boots;
    boots.category = "Clothing";
    boots.equipArea = "Feet";
    Engine::DescribeItemRecord(Engine::TweakDBIdOf(kBoots), boots);
}

void WardrobeSuite::TearDown() {
    Engine::ForgetItemRecords();
    FactionsSuite::TearDown();
}

std::string WardrobeSuite::List(bool open, const std::vector<WardrobeItem>& items, const std::string& more) {
    // The ten head fields end in the message; "-" stands for none. In the item records the state
    // comes last, unlike in the struct. `more` is added as it is and must bring its own "~".
    std::string text = std::string("FWARD|") + (open ? "1" : "0") + "|police|Полиция|Сержант|3|1|1|1|-";
    for (const WardrobeItem& item : items) {
        text += "~I|" + item.id + "|" + item.slot + "|" + std::to_string(item.min) + "|" + item.minName + "|" + std::to_string(item.state);
    }
    return text + more;
}

void WardrobeSuite::OpenWith(const std::vector<WardrobeItem>& items) {
    PageReady(true);
    PageFocused(true);
    Packet(List(true, items));
    // Expects exactly one opening since the record was last cleared. A failed ASSERT leaves only
    // this helper, not the calling test.
    ASSERT_EQ(Emitted("fward:open").size(), 1u);
}

nlohmann::json WardrobeSuite::Last(const std::string& event) {
    Lines all = Emitted(event);
    if (all.empty()) return nullptr;
    return nlohmann::json::parse(all.back());
}

std::vector<std::pair<std::string, int>> WardrobeSuite::States() {
    Lines data = Emitted("fward:data");
    Lines opened = Emitted("fward:open");
    // An open window gets its updates as "fward:data", so those win over the opening list. At
    // least one of the two events must have been recorded.
    nlohmann::json list = nlohmann::json::parse(!data.empty() ? data.back() : opened.back());
    std::vector<std::pair<std::string, int>> states;
    for (const nlohmann::json& item : list.at("items")) states.emplace_back(item.at("id"), item.at("st"));
    return states;
}

std::string WardrobeSuite::View() {
    return Method<Engine::String>(System("Vantorel.Camera.VantorelThirdPersonSystem"), "TestWardrobeView").c_str();
}

void WardrobeSuite::Wear(const std::string& slot, const std::string& record) {
    Engine::WearInSlot(Engine::LocalPlayer(), Engine::TweakDBIdOf("AttachmentSlots." + slot), Engine::TweakDBIdOf(record));
}

std::vector<bool> WardrobeSuite::FocusAsked() {
    std::vector<bool> asked;
    for (const ScriptVM::RecordedCall& call : Bundle().CallsOf("VantorelUI_SetFocus")) asked.push_back(call.arguments.at(0).get<bool>());
    return asked;
}

}  // namespace Factions
