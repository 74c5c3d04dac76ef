#pragma once
// The records' flats as the scripts read them: "TDBID.Append" (record, ".flat") names a flat,
// "TweakDBInterface.GetCName" reads a name flat, "GetString" a text flat, "GetFloat" a number and
// "GetForeignKey" the id of the record a flat refers to (each the default when the database lacks
// it or it is of another type) and "TweakDBInterface.GetCNameArray" a list of names (empty then); an item
// record's "audioName" and "tags" are what the host described (item_records.h). Sound events
// played on a game object ("GameObjectAudio.PlaySound") sound nowhere here: each is noted, object
// and event, for the host. Game thread.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/value_types.h"

namespace Engine {

class IScriptable;
class TypeSystem;

struct PlayedSound {
    const IScriptable* object = nullptr;
    CName event;
};

// The text of an id as "TDBID.ToStringDEBUG" gives it: its debug name when the database has one,
// else "<TDBID:" + the name's CRC-32 in 8 hex digits + ":" + its length in 2 + ">".
std::string TweakDBIdText(TweakDBID id);
// Host side: the database knows the debug name of the name's id from now on.
void NameTweakDBId(std::string_view name);
// The sound events played since the last clear, oldest first.
std::vector<PlayedSound> PlayedSounds();
void ClearPlayedSounds();

// Engine side: after RegisterPlayerItemTypes, which registers the item record types, and
// RegisterItemRecordFunctions, which registers "TweakDBInterface".
void RegisterRecordFlatTypes(TypeSystem& types);

}  // namespace Engine
