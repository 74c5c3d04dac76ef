#pragma once
// The character channel's text lines (client-bound kind 10), read once into what they ask for.
// A line is tested for its prefix in this order: "KICK|" keeps the rest as the kick text and
// the tests go on with the same line; "UI|", "SHOT|", "WATCH|", "OBSERVE|" and "SHOTS|" are the
// plug-in's own; every other line (a kick line too) is for the scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Vantorel::CharacterText {

// "UI|name|payload": an event for the in-game page; without a second bar the payload is "null".
struct PageEvent {
    std::string name;
    std::string payload;
    bool operator==(const PageEvent&) const = default;
};

// "SHOT|tag". The tag becomes part of a file name: it has lost path separators, ".." and
// control characters.
struct ShotRequest {
    std::string tag;
    bool operator==(const ShotRequest&) const = default;
};

// "WATCH|": on when the line has a seventh character that is not '0'.
struct WatchSwitch {
    bool on = false;
    bool operator==(const WatchSwitch&) const = default;
};

// "OBSERVE|id|...|x|y|z": the target's network id (0 turns observe off); with six or more
// fields, fields 3 to 5 are a last known position.
struct ObserveTarget {
    uint64_t target = 0;
    std::optional<float> lastX, lastY, lastZ;
    bool operator==(const ObserveTarget&) const = default;
};

// "SHOTS|interval|tag"; without the second bar a series stops (interval 0, empty tag). The tag
// is cleaned as a screenshot's.
struct ShotSeries {
    float interval = 0;
    std::string tag;
    bool operator==(const ShotSeries&) const = default;
};

// The line goes to the scripts unchanged.
struct ForScripts {
    bool operator==(const ForScripts&) const = default;
};

// A position or a time in the line is not a finite number: the line is dropped as faulty.
struct Faulty {
    bool operator==(const Faulty&) const = default;
};

using Action = std::variant<ForScripts, PageEvent, ShotRequest, WatchSwitch, ObserveTarget, ShotSeries, Faulty>;

struct Line {
    std::optional<std::string> kick;  // the text after "KICK|"
    Action action;
    bool operator==(const Line&) const = default;
};

Line ReadLine(std::string_view text);

}  // namespace Vantorel::CharacterText
