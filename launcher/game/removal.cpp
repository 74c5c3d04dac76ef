/*
 * Undoes an installed bundle from its journal. unproject_bundle locks the game folder, reads the
 * journal or adopts an install without one, and hands it to remove_by_journal, which runs the
 * steps in a fixed order over one shared Removal. Steps note failures there instead of stopping,
 * so one locked file does not hold up the rest. At the end finish deletes the journal or rewrites
 * it with the entries that failed.
 */
#include "launcher/game/removal.h"

#include <algorithm>

#include "launcher/app/ascii.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/game/adoption.h"
#include "launcher/game/cef_stash.h"
#include "launcher/game/content.h"
#include "launcher/game/folder_lock.h"
#include "launcher/game/own_files.h"
#include "launcher/game/projection.h"

namespace projection {
namespace {

// Everything one removal works on.
struct Removal {
    std::string root;
    Journal journal;
    // Only a reference, so the caller's function has to outlive the removal.
    const LogFunction& log;
    UnprojectOutcome outcome;
    // Entries whose handling failed; finish writes them back as the journal's file list.
    std::vector<RawFile> remaining;
    // Set when an own folder or own archive could not be removed. Such a failure has no entry in
    // remaining but must still keep the journal.
    bool failure = false;
};

// For errors before the first file is touched: clean stays false, and left tells how many entries
// still wait.
UnprojectOutcome not_started(const LogFunction& log, const std::string& error, std::uint32_t left) {
    log("unproject: not started: " + error);
    UnprojectOutcome outcome;
    outcome.left = left;
    return outcome;
}

// Only the name is lowercased, so the suffix has to be given in lower case.
bool ends_with_lowercase(std::string_view name, std::string_view suffix) {
    return util::ascii_lowercase(name).ends_with(suffix);
}

// Whether the placed file is still as the system left it; the digest's error.
util::Result<bool> unchanged(const RawFile& entry, const std::string& target) {
    // A missing target counts as unchanged so that remove_entry can still put its original back.
    // Own files count as unchanged whatever they hold, so an edited one is deleted too.
    if (!util::path_exists(target) || is_own_file(entry.rel)) {
        return true;
    }
    util::Result<std::string> digest = sha1_file(target);
    if (!digest) {
        return util::Failure{digest.error()};
    }
    // An entry can list several digests and one match is enough. With an empty list nothing
    // matches, so the file is kept.
    return std::find(entry.sha.begin(), entry.sha.end(), digest.value()) != entry.sha.end();
}

util::Status restore_original(const std::string& target, const std::string& backup) {
    // The target goes first to free its name for the rename. If a later step fails, the backup is
    // still in its place and the target is missing, a state the next removal accepts and finishes.
    if (util::Status removed = remove_file_entry(target); !removed) {
        return removed;
    }
    if (util::Status created = util::create_folder_tree(util::parent_dir(target)); !created) {
        return created;
    }
    return util::rename_path(backup, target);
}

// Handles one entry; an error keeps it for the next removal.
util::Status remove_entry(Removal& r, const RawFile& entry) {
    std::string target = util::path_join(r.root, entry.rel);
    // Swept before any of the early returns below, so a leftover part file goes even when the
    // placed file itself is kept.
    if (util::Status swept = remove_file_entry(target + std::string(kPartSuffix)); !swept) {
        return swept;
    }
    util::Result<bool> as_placed = unchanged(entry, target);
    if (!as_placed) {
        return util::Status(util::Failure{as_placed.error()});
    }
    std::string backup = util::path_join(r.root, std::string(kBackupFolder) + "\\" + entry.rel);
    // The original is no longer in the backup folder, for example because an earlier removal moved
    // it back. Deleting the target now could destroy that original, so the file stays and the
    // entry counts as done.
    if (entry.backup && !util::path_exists(backup)) {
        return {};
    }
    if (!entry.backup && !util::path_exists(target)) {
        return {};
    }
    // A kept file returns success, so its entry leaves the journal and the outcome can still be
    // clean. Its original is not moved back, as that would overwrite the other person's change.
    if (!as_placed.value()) {
        ++r.outcome.kept;
        r.log("unproject: " + entry.rel + " was changed by someone else, kept as is" +
              (entry.backup ? ", the original stays in " + std::string(kBackupFolder) : ""));
        return {};
    }
    if (entry.backup) {
        util::Status restored = restore_original(target, backup);
        // ok() adds 1 or 0, so a failed restore is not counted.
        r.outcome.restored += restored.ok();
        return restored;
    }
    util::Status deleted = remove_file_entry(target);
    r.outcome.deleted += deleted.ok();
    return deleted;
}

void remove_files(Removal& r) {
    for (const RawFile& entry : r.journal.files) {
        if (util::Status handled = remove_entry(r, entry); !handled) {
            r.log("unproject: " + entry.rel + " failed: " + handled.error());
            r.remaining.push_back(entry);
        }
    }
}

void remove_trees(Removal& r) {
    // A journal without a list of trees falls back to own_folders(); a list that is present but
    // empty removes none.
    for (const std::string& tree : r.journal.trees.value_or(own_folders())) {
        if (util::Status removed = util::remove_path(util::path_join(r.root, tree)); !removed) {
            r.log("unproject: " + tree + " failed: " + removed.error());
            r.failure = true;
        }
    }
}

// Own archives that no journal lists, such as the loading-screen archive.
void remove_own_archives(Removal& r) {
    const std::string folder = "archive\\pc\\mod";
    for (const util::FolderEntry& entry : util::list_dir(util::path_join(r.root, folder))) {
        std::string relative = folder + "\\" + entry.name;
        // The folder is shared with other mods, so only files that is_own_file recognises are
        // touched.
        if (!entry.is_file || !is_own_file(relative)) {
            continue;
        }
        if (util::Status removed = remove_file_entry(util::path_join(r.root, relative)); !removed) {
            r.log("unproject: " + relative + " failed: " + removed.error());
            r.failure = true;
            continue;
        }
        ++r.outcome.deleted;
    }
}

void remove_runtime_paths(Removal& r) {
    // Best effort: a path that cannot be removed is neither logged nor counted and does not keep
    // the journal.
    for (const std::string& path : r.journal.runtime.value_or(std::vector<std::string>{})) {
        (void)util::remove_path(util::path_join(r.root, path));
    }
}

// Counts UTF-16 units in UTF-8 text. Continuation bytes (10xxxxxx) are skipped, and a lead byte
// from 0xF0 up starts a character that needs a surrogate pair: C3 A9 gives 1, F0 9F 98 80 gives 2.
std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            units += c >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

// Deepest first: more backslashes first, then the longer text.
std::vector<std::string> deepest_first(std::vector<std::string> dirs) {
    auto depth = [](const std::string& dir) { return std::count(dir.begin(), dir.end(), '\\'); };
    // Children have to be pruned before their parents, or the parent would not be empty yet:
    // "red4ext\plugins\Helper" with two backslashes comes before "red4ext\plugins" with one. Equal
    // entries keep the journal's order.
    std::stable_sort(dirs.begin(), dirs.end(), [&](const std::string& a, const std::string& b) {
        if (depth(a) != depth(b)) {
            return depth(a) > depth(b);
        }
        return utf16_length(a) > utf16_length(b);
    });
    return dirs;
}

// Looks through subfolders too and ignores the case of the extension, so "sub\foreign.DLL" is
// found.
bool holds_a_library(std::string_view folder) {
    for (const util::FolderEntry& entry : util::list_dir(folder)) {
        if (entry.is_dir ? holds_a_library(util::path_join(folder, entry.name))
                         : ends_with_lowercase(entry.name, ".dll")) {
            return true;
        }
    }
    return false;
}

void prune_created_folder(const std::string& root, const std::string& dir) {
    std::string folder = util::path_join(root, dir);
    std::string lower = util::ascii_lowercase(dir);
    // Log files directly in the folder go first, because they alone would keep it from being
    // empty. The prefix ends in a backslash, so the "red4ext" folder itself is not matched and its
    // own logs stay.
    if (lower.starts_with("red4ext\\")) {
        for (const util::FolderEntry& entry : util::list_dir(folder)) {
            if (entry.is_file && ends_with_lowercase(entry.name, ".log")) {
                (void)remove_file_entry(util::path_join(folder, entry.name));
            }
        }
    }
    // An earlier step may already have removed the folder together with a tree or a runtime path.
    if (!util::path_exists(folder)) {
        return;
    }
    // Matches only direct children such as "red4ext\plugins\Helper"; a folder deeper inside a
    // plug-in falls under the rule for empty folders below.
    if (util::parent_dir(lower) == "red4ext\\plugins") {
        // A plug-in folder that the loader's logs and settings kept alive goes whole; one that
        // someone put a library into stays.
        if (!holds_a_library(folder)) {
            (void)util::remove_path(folder);
        }
        return;
    }
    if (util::list_dir(folder).empty()) {
        (void)util::remove_empty_folder(folder);
    }
}

// Removes the empty folders under `folder`, then the folder when it ended up empty.
void prune_empty_folders(const std::string& folder) {
    // Subfolders come first, since a folder that held only empty folders is itself empty
    // afterwards.
    for (const util::FolderEntry& entry : util::list_dir(folder)) {
        if (entry.is_dir) {
            prune_empty_folders(util::path_join(folder, entry.name));
        }
    }
    if (util::path_exists(folder) && util::list_dir(folder).empty()) {
        (void)util::remove_empty_folder(folder);
    }
}

// Only the file list is replaced in a rewritten journal. The trees, runtime paths and created
// folders stay in it, so the next removal goes through them again.
void finish(Removal& r, std::string_view journal_path) {
    bool clean = r.remaining.empty() && !r.failure;
    util::Status updated;
    if (clean) {
        updated = remove_file_entry(journal_path);
    } else {
        r.journal.files = r.remaining;
        updated = write_journal(journal_path, r.journal);
    }
    // A journal that could not be deleted or rewritten makes the result unclean even when every
    // file was handled.
    if (!updated) {
        r.log("unproject: journal update failed: " + updated.error());
        clean = false;
    }
    r.outcome.clean = clean;
    r.outcome.left = std::uint32_t(r.remaining.size());
}

UnprojectOutcome remove_by_journal(Journal journal, std::string_view journal_path, const std::string& saves_dir,
                                   const LogFunction& log) {
    // The members are initialised from left to right, so root is copied before the journal is
    // moved from.
    Removal r{journal.root, std::move(journal), log, {}, {}, false};
    const auto entries = std::uint32_t(r.journal.files.size());
    // Without the game folder there is nothing to restore or delete in it, but the saves lie
    // elsewhere and are still removed.
    if (!util::path_exists(r.root)) {
        if (r.journal.saves) {
            remove_saves(*r.journal.saves, saves_dir, log);
        }
        if (util::Status dropped = remove_file_entry(journal_path); !dropped) {
            return not_started(log, dropped.error(), entries);
        }
        log("unproject: game folder " + r.root + " is gone, journal dropped");
        r.outcome.clean = true;
        return r.outcome;
    }
    // Comes before the first deletion; when it fails, the journal is untouched and all its entries
    // are reported as left.
    if (util::Status stashed = stash_cef(r.root); !stashed) {
        return not_started(log, stashed.error(), entries);
    }
    // Refused entries are only logged. They do not count as failures, so they cannot keep the
    // journal alive.
    for (const std::string& text : r.journal.refused) {
        log("unproject: journal entry " + text + " refused, it leaves the game folder");
    }
    // Files go before whole trees, because an own file that had vanished with its tree would not
    // be counted as deleted. Created folders follow once these steps have emptied them.
    remove_files(r);
    remove_trees(r);
    remove_own_archives(r);
    remove_runtime_paths(r);
    for (const std::string& dir : deepest_first(r.journal.dirs.value_or(std::vector<std::string>{}))) {
        prune_created_folder(r.root, dir);
    }
    // Not deleted as a whole: it may still hold the originals of files that were kept.
    prune_empty_folders(util::path_join(r.root, kBackupFolder));
    if (r.journal.saves) {
        remove_saves(*r.journal.saves, saves_dir, log);
    }
    finish(r, journal_path);
    return r.outcome;
}

// The journal read while its game folder's lock is held: the folder can change only when another
// projection moved the journal to another folder in the meantime, and then that one is locked.
struct LockedJournal {
    std::optional<Journal> journal;
    std::optional<game::GameFolderLock> lock;
    std::string error;
};

// The journal names the folder to lock, yet it can be trusted only under that lock. So it is read
// once to find the folder and again after locking, and the result is used only when both reads
// agree.
LockedJournal lock_and_read(std::string_view journal_path, const std::optional<std::string>& game) {
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::optional<Journal> seen = read_journal(journal_path);
        std::optional<std::string> folder = seen ? std::optional(seen->root) : game;
        // Neither a journal nor a game folder: there is nothing to lock, and the empty error tells
        // the caller that this is no failure.
        if (!folder) {
            return {std::move(seen), std::nullopt, {}};
        }
        util::Result<game::GameFolderLock> lock = game::GameFolderLock::acquire(*folder);
        if (!lock) {
            return {std::nullopt, std::nullopt, lock.error()};
        }
        std::optional<Journal> journal = read_journal(journal_path);
        std::optional<std::string> now = journal ? std::optional(journal->root) : game;
        // On a mismatch the lock object ends with this pass, before the next one locks the folder
        // the journal names now.
        if (now && same_folder(*now, *folder)) {
            return {std::move(journal), std::move(lock.value()), {}};
        }
    }
    return {std::nullopt, std::nullopt, "the journal keeps moving to other game folders"};
}

}  // namespace

util::Status remove_file_entry(std::string_view path) {
    util::Result<util::PathInfo> info = util::path_info(path);
    if (!info) {
        return util::Status(util::Failure{info.error()});
    }
    if (info.value().is_dir && !info.value().is_link) {
        return util::Failure{"a folder is where a file was expected"};
    }
    // Hands on the info just read, in which a link to a folder is still marked as a link.
    return util::remove_path(path, info.value());
}

void remove_saves(const Saves& saves, std::string_view saves_dir, const LogFunction& log) {
    if (saves.dir.empty() || saves.names.empty()) {
        return;
    }
    if (!same_folder(saves.dir, saves_dir)) {
        log("unproject: saves in " + saves.dir + " left alone, it is not the game's save folder");
        return;
    }
    for (const std::string& name : saves.names) {
        std::string folder = util::path_join(saves.dir, name);
        if (!util::path_exists(folder)) {
            continue;
        }
        util::Status removed = util::remove_path(folder);
        log(removed ? "unproject: save " + name + " removed" : "unproject: save " + name + " not removed: " + removed.error());
    }
}

UnprojectOutcome unproject_bundle(std::string_view journal_path, const std::optional<std::string>& game,
                                  const std::optional<std::string>& source,
                                  const std::optional<std::string>& saves_dir, const LogFunction& log) {
    // locked lives until the function returns, so the game folder's lock covers the adoption and
    // the whole removal.
    LockedJournal locked = lock_and_read(journal_path, game);
    if (!locked.error.empty()) {
        return not_started(log, locked.error, 0);
    }
    std::string trusted_saves = saves_dir.value_or(util::game_saves_dir());
    if (!locked.journal && game && source && has_own_folders(*game)) {
        Journal adopted = adopt_install(*source, *game, saves_dir);
        // The adopted journal is written before anything is deleted, so a removal that breaks off
        // leaves a record for the next one.
        if (util::Status written = write_journal(journal_path, adopted); !written) {
            return not_started(log, written.error(), 0);
        }
        log("unproject: install without a journal found in " + *game + ", adopted " +
            std::to_string(adopted.files.size()) + " files");
        locked.journal = std::move(adopted);
    }
    if (locked.journal) {
        return remove_by_journal(std::move(*locked.journal), journal_path, trusted_saves, log);
    }
    // Nothing is installed, but a known game folder still gets its stash_cef step, and a failure
    // there is reported as not started.
    if (game) {
        if (util::Status stashed = stash_cef(*game); !stashed) {
            return not_started(log, stashed.error(), 0);
        }
    }
    UnprojectOutcome outcome;
    outcome.clean = true;
    outcome.nothing_installed = true;
    return outcome;
}

}  // namespace projection
