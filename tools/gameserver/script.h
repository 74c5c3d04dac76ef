#pragma once
// A script of messages the server sends to each client, timed from that client's login.
// One JSON object a line (blank lines and lines starting with '#' are skipped):
//   {"at": 1.5, "kind": "CharacterText", "text": "hello"}
//   {"at": 2, "kind": "SpawnEntity", "netId": 5, "record": 1, "x": 1, "y": 2, "z": 3}
//   {"at": 3, "kind": 2, "hex": "0102"}            a record cut short on purpose
//   {"at": 3, "bytes": "0001"}                     a whole message of 2 bytes
//   {"at": 4, "reliable": false, "kind": "EntityTransformBatch", "serverTime": 100, "entries": [...]}
//   {"at": 5, "repeat": 20000, "reliable": false, "kind": 4, "hex": "00..."}   a flood in one burst
//   {"after": "CMD|/fuel", "at": 0.5, "kind": "CharacterText", "text": "VEH|FUELMENU|..."}   an
//       answer: sent "at" seconds after the client's character text first reads "after" (once)
// The record forms are those of codec.h.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GameServer {

struct ScriptItem {
    double at = 0;  // seconds after the login
    std::vector<uint8_t> message;
    bool reliable = true;
    uint32_t repeat = 1;  // sent this many times at once
    std::optional<std::string> after;  // an answer to this character text of the client's
};

// The items in time order (items with one time keep their order), or none with `error`
// naming the line.
std::optional<std::vector<ScriptItem>> LoadScript(const std::string& path, std::string& error);

}  // namespace GameServer
