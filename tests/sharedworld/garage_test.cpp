// The player's own vehicles of the save follow the owned list: each enabled only when owned, every
// owned one enabled, and calling one only for an owned vehicle and only while the player owns any.
#include <string>
#include <vector>

#include "platform/engine/player_vehicles.h"
#include "platform/engine/population.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "tests/sharedworld/world_rules_fixture.h"

namespace SharedWorld {
namespace {

class Garage : public WorldRules {
protected:
    void SetUp() override {
        WorldRules::SetUp();
        quadra_ = Engine::DescribePopulationRecord("Vehicle.sw_quadra_player", {.vehicle = true, .playerVehicle = true});
        arch_ = Engine::DescribePopulationRecord("Vehicle.sw_arch_player", {.vehicle = true, .playerVehicle = true});
        Engine::DescribePopulationRecord("Vehicle.sw_bought_player", {.vehicle = true, .playerVehicle = true});
        // The save's vehicles: two by their records and one whose record has no name here.
        Engine::SetSaveVehicles({{"quadra", quadra_, true}, {"arch", arch_, true}, {"nameless_bike", Engine::TweakDBIdOf("Vehicle.unnamed_bike"), true}});
    }

    void Own(const std::string& first, const std::string& second = "") {
        CallGlobalVoid("Vantorel.Tests.World.TestSetOwned", Engine::String(first), Engine::String(second));
    }

    Engine::ScriptGameInstance Game() const { return {Engine::CurrentGameInstance(), nullptr}; }

    Engine::TweakDBID quadra_{}, arch_{};
};

TEST_F(Garage, TheSavesVehiclesAreEnabledOnlyWhenOwnedAndEveryOwnedOneIs) {
    Own("Vehicle.sw_quadra_player", "Vehicle.sw_bought_player");
    std::vector<Engine::SaveVehicle> expected = {
        {"quadra", quadra_, true},
        {"arch", arch_, false},
        {"nameless_bike", Engine::TweakDBIdOf("Vehicle.unnamed_bike"), false},
        {"Vehicle.sw_bought_player", Engine::TweakDBIdOf("Vehicle.sw_bought_player"), true},
    };
    EXPECT_EQ(Engine::SaveVehicles(), expected);
    Own("nameless_bike");
    EXPECT_FALSE(Engine::SaveVehicles()[0].unlocked);
    EXPECT_TRUE(Engine::SaveVehicles()[2].unlocked) << "by its name without a record name";
    EXPECT_EQ(Errors(), "");
}

TEST_F(Garage, OutsideASessionTheSavesVehiclesStayAsTheyAre) {
    SetActive(false);
    Own("Vehicle.sw_quadra_player");
    for (const Engine::SaveVehicle& vehicle : Engine::SaveVehicles()) EXPECT_TRUE(vehicle.unlocked) << vehicle.name;
}

TEST_F(Garage, AVehicleIsCalledOnlyWhenOwnedAndThePickerOnlyOpensForAnOwner) {
    const struct {
        const char* what;
        bool active;
        const char* owned;
        bool restricted;
        bool quadraComes;
        int popups;
    } cases[] = {
        {"owning nothing", true, "", true, false, 0},
        {"owning the arch", true, "Vehicle.sw_arch_player", false, false, 1},
        // The owned cars' system refuses every call in a session too: cars come out of garages.
        {"owning the quadra", true, "Vehicle.sw_quadra_player", false, false, 1},
        {"outside a session", false, "", false, true, 1},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Own(c.owned);
        EXPECT_EQ(CallStatic<bool>("VehicleSystem", "IsSummoningVehiclesRestricted", Game()), c.restricted) << c.what;
        Object slots(Engine::TypeSystem::Get().GetClass("QuickSlotsManager")->CreateInstance());
        CallMethodVoid(slots, "SummonVehicle", quadra_);
        EXPECT_EQ(CallMethod<Engine::TweakDBID>(slots, "GetSummonedVehicle") == quadra_, c.quadraComes) << c.what;
        Object popups(Engine::TypeSystem::Get().GetClass("PopupsManager")->CreateInstance());
        CallMethodVoid(popups, "SpawnVehiclesManagerPopup");
        EXPECT_EQ(CallMethod<int32_t>(popups, "GetVehiclesPopupCount"), c.popups) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SharedWorld
