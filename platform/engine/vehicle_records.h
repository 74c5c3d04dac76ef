#pragma once
// What the game's database says of a vehicle model, read by the scripts through the record's
// flats ("TweakDBInterface.GetString/GetFloat/GetForeignKey" of "TDBID.Append(record, ".flat")"):
//   record: "displayName" (a text or a "LocKey#" key), "manufacturer", "vehicleUIData",
//           "vehDriveModelData", "vehEngineData" and "type" (foreign keys), and
//           "visualCustomizationTemplate" (a foreign key; set when the model can be repainted);
//   manufacturer: "displayName"; UI data: "mass", "horsepower" (Floats), "driveLayout",
//           "productionYear", "info" (texts or keys); drive model: "maxWheelTurnDeg";
//   engine data: "engineMaxRPM" and "gears" (the gear records, lowest first, each with "maxSpeed"
//           in m/s); type: "Vehicle.Bike" for a bike, else "Vehicle.Car".
// The globals "VehicleTopGearMaxSpeed", "VehicleMaxWheelTurnDeg" and "VehicleEngineMaxRPM" answer
// the same from a vehicle record, 0 where a part is missing. Texts are localized by
// "GetLocalizedText" (localization.h). Any thread.
#include <string>
#include <string_view>

#include "platform/engine/localization.h"

namespace Engine {

class TypeSystem;

struct VehicleRecordFacts {
    std::string displayName;
    std::string manufacturer;  // empty for none
    float mass = 0;
    float horsepower = 0;
    std::string driveLayout;
    std::string productionYear;
    std::string info;
    float topGearMaxSpeed = 0;  // m/s; 0 for a model without gears
    float maxWheelTurnDeg = 0;
    float engineMaxRPM = 0;
    bool visualCustomization = false;
    bool bike = false;
};

// Host side: the record's facts from now on, in place of what it had; the database gains the
// vehicle record (and its parts' records) when it lacks them.
void DescribeVehicleRecord(std::string_view name, const VehicleRecordFacts& facts);

// After RegisterRecordFlatTypes, which registers "TweakDBInterface"'s flat readers.
void RegisterVehicleRecordTypes(TypeSystem& types);

}  // namespace Engine
