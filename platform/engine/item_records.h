#pragma once
// What the scripts ask of an item record besides its class: its item type's name ("Wea_Katana",
// "Cyb_StrongArms") and its tags ("MeleeWeapon"), through "TweakDBInterface.GetItemTypeName" and
// "TweakDBInterface.ItemRecordHasTag". A record the host did not describe has the type "None"
// and no tags. Any thread.
#include <string>
#include <vector>

#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// Host side: the record's item type and tags from now on, in place of what it had.
void DescribeItemRecord(TweakDBID record, const std::string& itemType, const std::vector<std::string>& tags);
void ForgetItemRecords();

void RegisterItemRecordFunctions(TypeSystem& types);

}  // namespace Engine
