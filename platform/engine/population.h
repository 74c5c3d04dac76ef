#pragma once
// What the game's records say of the characters and cars that fill the streets, as the scripts
// ask an entity spawned from one of them. The host describes a record (creating it, a character
// or a vehicle record, when the database lacks it) and gives it its debug name, which
// "TDBID.ToStringDEBUG" then answers, and its display name ("displayName" flat).
// Scripts (script_api/population.reds):
// - "ScriptedPuppet": "GetRecordID", "GetDisplayName", "GetAffiliation" (gamedataAffiliation),
//   "GetNPCType" (gamedataNPCType), "GetQuestAffiliation" (gamedataNPCQuestAffiliation),
//   "IsCrowd", "IsCharacterPolice", "IsVendor", "IsQuest";
// - "VehicleObject": "GetAffiliation", "IsPlayerVehicle", "IsCrowdVehicle".
// An entity of an undescribed record is an unaffiliated human of no quest, and nothing else.
// Game thread.
#include <string>
#include <string_view>

#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

struct PopulationRecord {
    bool vehicle = false;                      // a vehicle record, else a character record
    std::string displayName;
    std::string affiliation = "Unaffiliated";  // a value name of gamedataAffiliation
    std::string npcType = "Human";             // of gamedataNPCType
    std::string questAffiliation = "General";  // of gamedataNPCQuestAffiliation
    bool crowd = false;                        // of the crowd, or a car of the traffic
    bool police = false;
    bool vendor = false;
    bool quest = false;
    bool playerVehicle = false;
};

// Host side: the record of that name has these facts from now on. Returns its id.
TweakDBID DescribePopulationRecord(std::string_view name, const PopulationRecord& facts);
void ForgetPopulationRecords();

// Engine side.
void RegisterPopulationTypes(TypeSystem& types);

}  // namespace Engine
