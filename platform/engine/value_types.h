#pragma once
// Plain values of the engine as scripts see them.
#include <cstdint>
#include <string>

namespace Engine {

// The engine's string ("String" to the scripts). UTF-8.
using String = std::string;

struct Vector3 {
    float X, Y, Z;
    bool operator==(const Vector3&) const = default;
};

struct Vector4 {
    float X, Y, Z, W;
    bool operator==(const Vector4&) const = default;
};

struct Quaternion {
    float i, j, k, r;
    bool operator==(const Quaternion&) const = default;
};

// Degrees; the third angle is yaw.
struct EulerAngles {
    float Roll, Pitch, Yaw;
    bool operator==(const EulerAngles&) const = default;
};

// A 64-bit game record id.
struct TweakDBID {
    uint64_t value;
    bool operator==(const TweakDBID&) const = default;
};

// A 64-bit entity id ("entEntityID").
struct EntityID {
    uint64_t hash;
    bool operator==(const EntityID&) const = default;
};

// An item id ("gameItemID"): the record id first.
struct ItemID {
    TweakDBID tdbid;
    uint32_t rngSeed;
    uint16_t uniqueCounter;
    uint8_t structure;
    uint8_t flags;
    bool operator==(const ItemID&) const = default;
};

// A reference to a game resource by its path hash ("ResRef"; resource_path.h makes the hash).
struct ResRef {
    uint64_t hash;
    bool operator==(const ResRef&) const = default;
};

}  // namespace Engine
