#pragma once
// The install journal: the launcher's record of what it has put into a game folder, one JSON
// file per project (util::journal_path). It is written before the game folder is touched and
// rewritten with what is left when a removal could not finish, so nothing placed is ever lost
// track of. Paths are relative to the game folder and use backslashes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/result.h"

namespace projection {

// One placed file.
struct RawFile {
    std::string rel;
    bool backup = false;           // the original was moved to _vantorel_backup\rel
    std::vector<std::string> sha;  // every digest ever placed at rel; none removed, no duplicates
};

// The save folders placed into the game's save folder.
struct Saves {
    std::string dir;                 // the game's save folder at the time of the projection
    std::vector<std::string> names;  // folders placed directly inside it
};

struct Journal {
    std::int64_t version = 1;
    std::optional<bool> legacy;  // set on a journal rebuilt from an install found without one
    std::string root;            // the game folder
    std::string src;             // the bundle folder of the last projection
    std::string created;         // util::timestamp of the journal's start
    std::vector<RawFile> files;  // in the order first placed
    // An absent list differs from an empty one: without `trees` the removal takes the own folders.
    std::optional<std::vector<std::string>> dirs;     // folders the projection created
    std::optional<std::vector<std::string>> runtime;  // run-time paths that did not exist before
    std::optional<std::vector<std::string>> trees;    // folders deleted whole at removal
    std::optional<Saves> saves;

    // Not written: paths of the file that would leave the game folder (or names that are no
    // single folder name); they are left out of the lists above.
    std::vector<std::string> refused;
};

// The journal, or none when the file is missing, unreadable, not JSON, has a value of the wrong
// type, lacks `root` or `files`, or has an empty `root`. Keys not listed above are ignored.
std::optional<Journal> read_journal(std::string_view path);

// Creates the journal's folder and writes the journal with util::write_file_atomic: pretty JSON
// with one space of indentation, the keys in the order above, no line end after the last brace.
util::Status write_journal(std::string_view path, const Journal& journal);

// The journal's text as written.
std::string journal_text(const Journal& journal);

}  // namespace projection
