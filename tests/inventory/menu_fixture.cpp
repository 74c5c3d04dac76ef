/*
 * Drives the scripted inventory menu and reads back what it did. State goes in through script
 * probes, and the open popup then receives simulated pointer, key and frame events. Results come
 * from two places: the visible widget tree, searched by widget name, and the recorded calls that
 * send packets. The scripts and item records are set up once per suite, while the game instance,
 * the inventory state and the icons start anew for each test. Parts of a cell are reached by child
 * index, so those helpers depend on the order in which the menu builds a cell.
 */
#include "tests/inventory/menu_fixture.h"

#include <cmath>

#include "platform/engine/class_type.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_icons.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/item_records.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_machine.h"

namespace InventoryMenu {
namespace {

const char* const kMenu = "Vantorel.Inventory.VantorelInventoryMenu";

// An empty value adds no flat at all, so the record then lacks that text instead of having an
// empty one.
void AddTextFlat(const std::string& record, const char* flat, const std::string& value) {
    if (value.empty()) return;
    Engine::String text = value;
    Engine::TweakDB::Get().AddFlat(Engine::TweakDBIdOf(record + flat), Engine::TypeSystem::Get().GetType(Engine::CName("String")), &text);
}

// A hidden widget ends the walk for its whole subtree, even if its children are marked visible. A
// widget's own text comes before those of its children.
void CollectTexts(const Engine::InkWidget* widget, std::vector<std::string>& texts) {
    if (!widget || !widget->visible) return;
    if (auto* text = dynamic_cast<const Engine::InkText*>(widget)) texts.emplace_back(text->text.c_str());
    if (auto* compound = dynamic_cast<const Engine::InkCompoundWidget*>(widget)) {
        for (const auto& child : compound->children) CollectTexts(child.Get(), texts);
    }
}

}  // namespace

// Alpha is left out of the comparison.
bool SameColour(const Engine::HDRColor& a, const Engine::HDRColor& b) {
    return std::abs(a.Red - b.Red) < 1e-4 && std::abs(a.Green - b.Green) < 1e-4 && std::abs(a.Blue - b.Blue) < 1e-4;
}

// The index counts the children of the cell's root from 0. A cell with too few children is
// reported in the same way as a missing one.
Engine::InkWidget& MenuSuite::CellPart(const std::string& cell, size_t index) {
    auto* root = dynamic_cast<Engine::InkCompoundWidget*>(Widget(cell));
    if (!root || root->children.size() <= index) {
        ADD_FAILURE() << "no cell " << cell;
        // The function must return a reference even after a failure, so it hands out one static
        // widget that outlives the call.
        static Engine::InkImage none;
        return none;
    }
    return *root->children[index].Get();
}

void MenuSuite::SetUpTestSuite() {
    bundle_ = new LoadedMenus();
    bundle_->Start();
    DescribeItems();
}

// The derived suites share this one static pointer. Googletest runs them one after another, so
// each loads its own bundle and leaves null behind for the next.
void MenuSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void MenuSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    // Programmed before FreshGame, so the plug-in already counts as active while the new game
    // starts.
    Bundle().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    Bundle().FreshGame();
    Bundle().Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
    Engine::ForgetIcons();
    Run("TestClearState");
    // A backpack limit of 0 stands for no backpack, and the menu then says so in place of a
    // weight. Tests that put stacks into the backpack pass a limit of 30.
    Weights(0, 10, 0, 0);
}

// Makes a script error fail the test even if its own checks passed.
void MenuSuite::TearDown() {
    EXPECT_EQ(Bundle().Errors(), "");
    Engine::ForgetIcons();
}

// The gaps are used by the tests: the junk has neither name nor icon, and the jacket names an icon
// that the icon tests leave undescribed so that its load fails.
void MenuSuite::DescribeItems() {
    Describe({"Items.Pistol", "Weapon", "Weapon", "Unity", "pistol", "A sidearm."});
    Describe({"Items.Jacket", "Clothing", "OuterChest", "Jacket", "jacket", ""});
    Describe({"Items.Cap", "Clothing", "Head", "Cap", "", ""});
    Describe({"Items.Backpack_01", "Clothing", "", "Backpack", "", ""});
    Describe({"Items.Burger", "Consumable", "", "Burger", "burger", ""});
    Describe({"Items.Junk", "General", "", "", "", ""});
}

// The flats are named after the record, such as "Items.Pistol.displayName". The item type is
// derived from the category alone, so each weapon is a "Wea_Handgun", the text the card shows as
// its type.
void MenuSuite::Describe(const ItemFacts& facts) {
    Engine::ItemRecordFacts record;
    record.category = facts.category;
    record.equipArea = facts.area;
    record.itemType = facts.category == "Weapon" ? "Wea_Handgun" : "Gen_Misc";
    Engine::DescribeItemRecord(Engine::TweakDBIdOf(facts.record), record);
    AddTextFlat(facts.record, ".displayName", facts.name);
    AddTextFlat(facts.record, ".iconPath", facts.icon);
    AddTextFlat(facts.record, ".localizedDescription", facts.description);
}

// A pos of -1 leaves the stack unplaced: the menu gives it the first empty cell of its section, or
// the body slot named by slot, such as "OuterChest:0".
void MenuSuite::Stack(int uid, const std::string& tdb, int qty, const std::string& section, int pos, const std::string& slot, float kg) {
    Run("TestAddStack", uid, Engine::String(tdb), qty, Engine::String(section), pos, Engine::String(slot), kg);
}

// The last two values are the weight and the limit of the whole character, the same in all tests:
// "3.5 / 40.0".
void MenuSuite::Weights(float pocketsKg, float pocketsMax, float backpackKg, float backpackMax) {
    Run("TestSetWeights", pocketsKg, pocketsMax, backpackKg, backpackMax, 3.5f, 40.0f);
}

void MenuSuite::Open(const std::string& tab) {
    Bundle().CallGlobal<Object>("Vantorel.Tests.InventoryMenu.TestOpenMenu", Engine::String(tab));
    // This frame counts in tests that depend on time or on icon loading: it is the one in which
    // the menu asks for its icons.
    Frames(1);
    ASSERT_TRUE(MenuShown());
}

bool MenuSuite::MenuShown() {
    for (const Engine::Handle<Engine::InkPopup>& popup : Engine::AttachedPopups()) {
        if (popup->GetType()->Name() == kMenu) return true;
    }
    return false;
}

// Without an open menu this records a failure and returns an empty handle, which Pointer() checks
// before using it.
Object MenuSuite::Menu() {
    for (const Engine::Handle<Engine::InkPopup>& popup : Engine::AttachedPopups()) {
        if (popup->GetType()->Name() == kMenu) return Object(popup);
    }
    ADD_FAILURE() << "no inventory menu";
    return {};
}

void MenuSuite::Frames(int count) {
    for (int i = 0; i < count; ++i) Engine::BeginFrame(0.05);
}

void MenuSuite::Pointer(const char* event, const char* action, Engine::Vector2 screen) {
    Object menu = Menu();
    ASSERT_TRUE(menu);
    Engine::RaisePointer(static_cast<Engine::InkPopup*>(menu.Get())->Container(), event, action, screen);
}

// Turns stage units into screen pixels. For "pockets0" at 161, 480 with a size of 124 and a scale
// of 2, x is (161 + 62) / 2 = 111.5 and y is (480 + 62) / 2 = 271. The offset is added after the
// division, so it is in screen pixels.
Engine::Vector2 MenuSuite::Centre(const std::string& name, float scale, Engine::Vector2 offset) {
    Engine::InkWidget* widget = Widget(name);
    if (!widget) {
        ADD_FAILURE() << "no widget " << name;
        return {};
    }
    return {(widget->margin.left + widget->size.X / 2) / scale + offset.X, (widget->margin.top + widget->size.Y / 2) / scale + offset.Y};
}

// The centre is looked up again for the release, so the cell must still be visible after the
// press.
void MenuSuite::ClickCell(const std::string& cell) {
    Pointer("OnPress", "click", Centre(cell));
    Pointer("OnRelease", "click", Centre(cell));
}

// The press alone opens the card, so no release follows.
void MenuSuite::RightClickCell(const std::string& cell) { Pointer("OnPress", "mouse_right", Centre(cell)); }

void MenuSuite::Key(int virtualKey, bool press) { Engine::RaiseKeyInput(virtualKey, press); }

std::vector<std::string> MenuSuite::Sent() {
    std::vector<std::string> texts;
    for (const nlohmann::json& text : Bundle().FirstArguments("NetworkGameSystem.SendCharacterPacket")) {
        texts.push_back(text.get<std::string>());
    }
    return texts;
}

// Null means missing or hidden alike, which lets tests check for null to prove that something is
// not shown.
Engine::InkWidget* MenuSuite::Widget(const std::string& name) {
    return Engine::FindVisibleWidget(Engine::NamePool::Add(name.c_str())).Get();
}

std::string MenuSuite::Shown(const std::string& name) {
    auto* text = dynamic_cast<Engine::InkText*>(Widget(name));
    return text ? text->text.c_str() : "not shown";
}

// The named widget's own text is included; a missing or hidden one gives an empty list.
std::vector<std::string> MenuSuite::TextsUnder(const std::string& name) {
    std::vector<std::string> texts;
    CollectTexts(Widget(name), texts);
    return texts;
}

Engine::InkImage& MenuSuite::Frame(const std::string& cell) { return static_cast<Engine::InkImage&>(CellPart(cell, 1)); }

Engine::InkWidget& MenuSuite::Strip(const std::string& cell) { return CellPart(cell, 2); }

Engine::InkImage& MenuSuite::Icon(const std::string& cell) { return static_cast<Engine::InkImage&>(CellPart(cell, 3)); }

// Reads the text whether or not the part is visible; a cell without a quantity gives an empty
// string.
std::string MenuSuite::Count(const std::string& cell) { return static_cast<Engine::InkText&>(CellPart(cell, 4)).text.c_str(); }

}  // namespace InventoryMenu
