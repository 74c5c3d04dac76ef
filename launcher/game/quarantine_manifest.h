#pragma once
// The record of one parking run: "manifest.json" in its parking folder, listing every mod moved
// out of the game folder. A mod is listed before it is moved, so that a crash never strands it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/json.h"
#include "launcher/app/result.h"

namespace quarantine {

struct Move {
    std::string rel;  // the item's path in the game folder
    std::string to;   // "files\" + rel, relative to the parking folder
};

struct Manifest {
    util::Json created;  // util::timestamp of the run; the folder's name for a rebuilt one
    std::string root;    // the game folder
    std::vector<Move> moves;  // in the order moved
};

// The parked item's place in the parking folder.
std::string parked_path_of(std::string_view rel);

// Pretty JSON with two spaces of indentation, keys `created`, `root`, `moves`, no line end after
// the last brace, written with util::write_file_atomic.
util::Status write_manifest(std::string_view path, const Manifest& manifest);

// The manifest when the file is a JSON object whose `moves` is an array; a move's `rel` or `to`
// that is missing or no text reads as "". Nothing is checked here: the restore checks each move
// before it touches anything.
std::optional<Manifest> read_manifest(std::string_view path);

// The moves that the folder "files" of a parking folder implies, for a manifest that is lost:
// inside the folders where conflicts are found each entry is one move, elsewhere each file.
std::vector<Move> moves_from_files(std::string_view parking_folder);

// Where conflicts are found, in the order of the conflict table.
const std::vector<std::string>& container_roots();

}  // namespace quarantine
