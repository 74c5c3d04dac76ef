#pragma once
// The sync channel's text lines (client-bound kind 11), read once into what native code needs of
// them. Fields are separated by '|', the first naming the line. "WV|", "MOUNT|", "UNMOUNT|" and
// "PROFILE|" carry data for native code and still go to the scripts; "WVPUSH|" and "TRV|" are
// native code's alone; every other line is for the scripts only.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace Vantorel::SyncText {

// "WV|car|...|kind|?|epoch|...": what fields 5 (kind) and 7 (owner epoch) say of a world car,
// as far as the line has them.
struct WorldCar {
    uint64_t car = 0;
    std::optional<uint32_t> ownerEpoch;  // with 8 fields or more
    std::optional<bool> traffic;         // with 6 fields or more: field 5 is exactly "traffic"
    bool operator==(const WorldCar&) const = default;
};

// "MOUNT|player|..." and "UNMOUNT|player|...".
struct Mounting {
    uint64_t player = 0;
    bool mounted = false;
    bool operator==(const Mounting&) const = default;
};

// "WVPUSH|car|x|y|z": a push on a world car.
struct CarPush {
    uint64_t car = 0;
    float x = 0, y = 0, z = 0;
    bool operator==(const CarPush&) const = default;
};

// A "WVPUSH|" line without an id and three numbers: dropped without a word.
struct UnreadPush {
    bool operator==(const UnreadPush&) const = default;
};

// A "WVPUSH|" line whose push is not finite: dropped as a faulty packet.
struct Faulty {
    bool operator==(const Faulty&) const = default;
};

// "TRV|player|...": a remote player's traversal, carried out by the traversal work.
struct Traversal {
    bool operator==(const Traversal&) const = default;
};

// "PROFILE|player|sex...|...|last": a remote player's profile; sex is 'f' when the field starts
// with 'f', else 'm'; w0 when the last field is exactly "W0".
struct Profile {
    uint64_t player = 0;
    uint8_t sex = 'm';
    bool w0 = false;
    bool operator==(const Profile&) const = default;
};

// Only for the scripts (a "PROFILE|" line without a second field too).
struct ForScripts {
    bool operator==(const ForScripts&) const = default;
};

using Line = std::variant<ForScripts, WorldCar, Mounting, CarPush, UnreadPush, Faulty, Traversal, Profile>;

Line ReadLine(std::string_view text);

// Whether the scripts' "OnSyncPacket" receives the line after native code has read it.
bool GoesToScripts(const Line& line);

}  // namespace Vantorel::SyncText
