// Keys 4 and 5 use the consumables of quick slots 4 and 5 on their release.
#include "platform/engine/input_callbacks.h"
#include "tests/inventory/inventory_fixture.h"

namespace Inventory {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int32_t kKey4 = 0x34;
constexpr int32_t kKey5 = 0x35;

class QuickKeysTest : public InventorySuite {
protected:
    void Press(int32_t key) {
        Engine::RaiseKeyInput(key, true);
        Engine::RaiseKeyInput(key, false);
    }
    // The list gives one uid per quick slot, so its fourth and fifth entries belong to keys 4 and
    // 5.
    void QuickSlots(const std::string& uids) { Server("INV|STATE|0|10|0|0|0|40|" + uids + "~6|Items.Test_Inhaler|1|pockets|0||0.1"); }
};

TEST_F(QuickKeysTest, TheReleaseOfKeyFourOrFiveUsesItsSlotsStackOnce) {
    Full("6|Items.Test_Inhaler|1|~7|Items.Test_Junk|1|");
    QuickSlots("0,0,0,6,7");
    Engine::RaiseKeyInput(kKey4, true);
    EXPECT_THAT(Sent(), IsEmpty());
    Engine::RaiseKeyInput(kKey4, false);
    // The first use has not been answered yet, so this second press of key 4 sends nothing.
    Press(kKey4);
    Press(kKey5);
    EXPECT_THAT(Sent(), ElementsAre("INV|USE|6", "INV|USE|7"));
    EXPECT_THAT(Issued(), ElementsAre("6|Items.Test_Inhaler|1||Consume", "7|Items.Test_Junk|1||Consume"));
}

TEST_F(QuickKeysTest, NothingIsUsedBeforeTheListIsInOrFromAnEmptySlot) {
    QuickSlots("0,0,0,6,0");
    ForgetSent();
    Press(kKey4);
    // The press made before the list came is not kept for later: its arrival sends nothing for key
    // 4.
    Full("6|Items.Test_Inhaler|1|");
    // Slot 5 holds uid 0, which means empty.
    Press(kKey5);
    EXPECT_THAT(Sent(), IsEmpty());
}

}  // namespace
}  // namespace Inventory
