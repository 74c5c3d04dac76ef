/*
 * Writes a vehicle model's facts into the TweakDB as a vehicle record with small part records, and
 * answers three figures by following the same links back. DescribeVehicleRecord works through
 * RecordWriter, which forms each flat's id from the record's name and a suffix; a part is created
 * before its id goes into the vehicle's foreign-key flat. The readers go through FlatOr, so a
 * missing link or a flat of another type ends in 0. The two halves share no variables, only flat
 * and type names, which have to match on both sides.
 */
#include "platform/engine/vehicle_records.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/array_type.h"
#include "platform/engine/native_function.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_function.h"

namespace Engine {
namespace {

// T is deduced from the fallback, so a Float needs 0.0f and not 0. The check compares the flat's
// type with typeName only; that T is the C++ form of that type is up to the caller.
template <class T>
T FlatOr(TweakDBID flat, const char* typeName, T fallback) {
    const FlatValue* value = TweakDB::Get().GetFlat(flat);
    if (!value || value->Type() != TypeSystem::Get().GetType(CName(typeName))) return fallback;
    return *static_cast<const T*>(value->Data());
}

// The record a foreign-key flat of the record names; 0 for none.
TweakDBID Part(TweakDBID record, std::string_view flat) { return FlatOr(TweakDBIdOf(record, flat), "TweakDBID", TweakDBID{}); }

// Goes from the record to its engine data, to the last gear, to that gear's speed. Missing engine
// data has no check of its own: the gears lookup then yields nothing usable and the answer is 0.
float TopGearMaxSpeed(TweakDBID record) {
    const FlatValue* gears = TweakDB::Get().GetFlat(TweakDBIdOf(Part(record, ".vehEngineData"), ".gears"));
    auto* type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:TweakDBID"));
    if (!gears || gears->Type() != type || ArrayType::Length(gears->Data()) == 0) return 0;
    // The last entry is the top gear: index 2 of three. The length check above keeps the
    // subtraction from going below zero on an empty list.
    auto top = *static_cast<const TweakDBID*>(type->At(gears->Data(), ArrayType::Length(gears->Data()) - 1));
    return FlatOr(TweakDBIdOf(top, ".maxSpeed"), "Float", 0.0f);
}

float MaxWheelTurnDeg(TweakDBID record) {
    return FlatOr(TweakDBIdOf(Part(record, ".vehDriveModelData"), ".maxWheelTurnDeg"), "Float", 0.0f);
}

float EngineMaxRpm(TweakDBID record) { return FlatOr(TweakDBIdOf(Part(record, ".vehEngineData"), ".engineMaxRPM"), "Float", 0.0f); }

// One writer stands for one record name. Flats can be set before the record exists; Create then
// gives the id that another record's key flat needs.
class RecordWriter {
public:
    explicit RecordWriter(std::string name) : name_(std::move(name)) {}

    void Text(std::string_view flat, const std::string& value) { Set(flat, "String", &value); }
    void Number(std::string_view flat, float value) { Set(flat, "Float", &value); }
    void Key(std::string_view flat, TweakDBID value) { Set(flat, "TweakDBID", &value); }
    // An empty vector still sets an empty list, which takes the place of an earlier one. Each
    // value is inserted at the current length, so the order is kept.
    void Keys(std::string_view flat, const std::vector<TweakDBID>& values) {
        auto* type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:TweakDBID"));
        ArrayValue list{};
        type->Construct(&list);
        for (TweakDBID value : values) type->Insert(&list, ArrayType::Length(&list), &value);
        TweakDB::Get().SetFlat(TweakDBIdOf(name_ + std::string(flat)), type, &list);
        type->Destruct(&list);
    }
    // Creates the record of the type when the database lacks it; its id.
    TweakDBID Create(const char* type) {
        TweakDBID id = TweakDBIdOf(name_);
        TweakDB::Get().CreateRecord(id, TypeSystem::Get().GetClass(CName(type)));
        return id;
    }

private:
    // The value is untyped here, so the type name and the pointer must agree; the three short
    // setters above fix the pairs.
    void Set(std::string_view flat, const char* type, const void* value) {
        TweakDB::Get().SetFlat(TweakDBIdOf(name_ + std::string(flat)), TypeSystem::Get().GetType(CName(type)), value);
    }

    std::string name_;
};

}  // namespace

void DescribeVehicleRecord(std::string_view name, const VehicleRecordFacts& facts) {
    std::string record(name);
    RecordWriter vehicle(record);
    vehicle.Text(".displayName", facts.displayName);

    // Without a manufacturer the key is still written, as the default id, so describing a model
    // again drops the link it had.
    TweakDBID maker{};
    if (!facts.manufacturer.empty()) {
        // Part names derive from the model's: "Vehicle.a" gets "Vehicle.a_inline_manufacturer", so
        // two models don't share these parts.
        RecordWriter manufacturer(record + "_inline_manufacturer");
        manufacturer.Text(".displayName", facts.manufacturer);
        maker = manufacturer.Create("gamedataVehicleManufacturer_Record");
    }
    vehicle.Key(".manufacturer", maker);

    RecordWriter ui(record + "_inline_ui");
    ui.Number(".mass", facts.mass);
    ui.Number(".horsepower", facts.horsepower);
    ui.Text(".driveLayout", facts.driveLayout);
    ui.Text(".productionYear", facts.productionYear);
    ui.Text(".info", facts.info);
    vehicle.Key(".vehicleUIData", ui.Create("gamedataVehicleUIData_Record"));

    RecordWriter drive(record + "_inline_drive");
    drive.Number(".maxWheelTurnDeg", facts.maxWheelTurnDeg);
    vehicle.Key(".vehDriveModelData", drive.Create("gamedataVehicleDriveModelData_Record"));

    std::vector<TweakDBID> gears;
    // At most one gear is written. A speed of 75 gives a list of one, which TopGearMaxSpeed reads
    // back as 75; 0 or less gives an empty list.
    if (facts.topGearMaxSpeed > 0) {
        RecordWriter gear(record + "_inline_gear");
        gear.Number(".maxSpeed", facts.topGearMaxSpeed);
        gears.push_back(gear.Create("gamedataVehicleGear_Record"));
    }
    RecordWriter engine(record + "_inline_engine");
    engine.Number(".engineMaxRPM", facts.engineMaxRPM);
    engine.Keys(".gears", gears);
    vehicle.Key(".vehEngineData", engine.Create("gamedataVehicleEngineData_Record"));

    // The type records have fixed names and are shared by the models, unlike the parts above.
    RecordWriter type(facts.bike ? "Vehicle.Bike" : "Vehicle.Car");
    vehicle.Key(".type", type.Create("gamedataVehicleType_Record"));

    // The template gets no flats; a key other than the default id is itself the sign that the
    // model can be repainted.
    TweakDBID look{};
    if (facts.visualCustomization) look = RecordWriter(record + "_inline_paint").Create("gamedataVehicleVisualCustomizationTemplate_Record");
    vehicle.Key(".visualCustomizationTemplate", look);

    vehicle.Create("gamedataVehicle_Record");
}

void RegisterVehicleRecordTypes(TypeSystem& types) {
    // The first pair is spelled out and sets the element type for the braced ones, so the three
    // handlers must have the same function type.
    for (auto [name, function] : {std::pair{"VehicleTopGearMaxSpeed", &ValueHandler<&TopGearMaxSpeed>},
                                  {"VehicleMaxWheelTurnDeg", &ValueHandler<&MaxWheelTurnDeg>},
                                  {"VehicleEngineMaxRPM", &ValueHandler<&EngineMaxRpm>}}) {
        types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, name, function, {"TweakDBID"}, "Float"));
    }
}

}  // namespace Engine
