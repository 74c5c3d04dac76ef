#pragma once
// The game's record database (TweakDB). A record has an id and a record type (a class of the
// type system, "gamedataCharacter_Record" and the like, whose properties name its flats); its
// values are flats, each a typed value under the id of "Record.flat", with the flat name being
// the property name with its first letter in lower case. An id is the CRC-32 of its name in the
// low 32 bits and the name's length in the next 8, so the id of "Record.flat" follows from the
// record's id and ".flat". New records are created with a type and then updated, after their
// flats were added. The template of a spawnable record is its flat "entityTemplatePath", a
// resource reference ("raRef:CResource": the 64-bit hash of the resource's path).
//
// The stand-in's database holds the game's records that the plug-in and the game server name
// (characters of the crowd, the player's puppets, one player car). Any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/class_type.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// "raRef:CResource".
struct ResourceReference {
    uint64_t path = 0;
    bool operator==(const ResourceReference&) const = default;
};

TweakDBID TweakDBIdOf(std::string_view name);
// The id of the name of `base` followed by `suffix` (".entityTemplatePath" of a record).
TweakDBID TweakDBIdOf(TweakDBID base, std::string_view suffix);

// A flat's value, copied in.
class FlatValue {
public:
    FlatValue(IType* type, const void* value);
    ~FlatValue();
    FlatValue(const FlatValue&) = delete;
    FlatValue& operator=(const FlatValue&) = delete;

    IType* Type() const { return type_; }
    const void* Data() const { return data_; }

private:
    IType* type_;
    void* data_;
};

class TweakDB {
public:
    static TweakDB& Get();

    bool HasRecord(TweakDBID id) const;
    // Null when there is no such record.
    Class* RecordType(TweakDBID id) const;
    // Null when there is no such flat.
    const FlatValue* GetFlat(TweakDBID flat) const;
    // False when the flat exists already or the type is missing.
    bool AddFlat(TweakDBID flat, IType* type, const void* value);
    // Adds the flat or gives it the new value and type (the old value's pointer goes with it: the
    // host changes flats between frames); false when the type is missing.
    bool SetFlat(TweakDBID flat, IType* type, const void* value);
    // False when the record exists already or the type is not a record type.
    bool CreateRecord(TweakDBID id, Class* type);
    // Takes the record's flats into it; false when there is no such record.
    bool UpdateRecord(TweakDBID id);

    // The record's template path hash, 0 when it has none.
    uint64_t TemplatePath(TweakDBID id) const;

private:
    TweakDB();
    void Seed();

    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, Class*> records_;
    std::unordered_map<uint64_t, std::unique_ptr<FlatValue>> flats_;
};

// Registers the record types and "raRef:CResource"; once, at the engine's start or the database's
// first use.
void RegisterRecordTypes(TypeSystem& types);

}  // namespace Engine
