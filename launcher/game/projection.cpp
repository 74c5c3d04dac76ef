/*
 * Copies a bundle folder into a game folder in such a way that a later removal can undo it.
 * project_bundle takes the folder's lock and has a journal chosen or made, then merge_save_names
 * and plan_copies fill it with what is about to be placed. After the journal is on disk, the own
 * folders are deleted and the queued files and the saves are copied. One Projection value goes
 * through these steps by reference and gathers the journal and the counts. The order matters: the
 * browser runtime is stashed before the own folders are deleted and brought back after the copies.
 * A failing step ends the run and undoes nothing.
 */
#include "launcher/game/projection.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include "launcher/app/ascii.h"
#include "launcher/app/clock.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/path_text.h"
#include "launcher/game/adoption.h"
#include "launcher/game/bundle_files.h"
#include "launcher/game/cef_stash.h"
#include "launcher/game/content.h"
#include "launcher/game/folder_lock.h"
#include "launcher/game/folder_stamp.h"
#include "launcher/game/journal.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/own_files.h"
#include "launcher/game/removal.h"

namespace projection {
namespace {

// A bundle file as the copy compares it: its size and digest.
struct SourceFile {
    std::string path;
    std::uint64_t size = 0;
    std::string digest;
};

// The entry is an index and not a pointer, because plan_copies keeps appending to the journal's
// files while it queues jobs, and a growing vector may move its elements.
struct CopyJob {
    SourceFile source;
    std::string target;
    std::size_t entry = 0;  // index into the journal's files
};

// Everything one projection works on.
struct Projection {
    std::string source;
    std::string game;
    std::string saves_dir;
    Journal journal;
    ProjectOutcome outcome;
};

// Called once for each game file of the bundle. Planning and copying both compare against the
// result, so the bundle file is not hashed again for the second comparison.
util::Result<SourceFile> describe(const std::string& path) {
    util::Result<util::PathInfo> info = util::path_info(path);
    if (!info) {
        return util::Failure{info.error()};
    }
    util::Result<std::string> digest = sha1_file(path);
    if (!digest) {
        return util::Failure{digest.error()};
    }
    return SourceFile{path, info.value().size, digest.value()};
}

// Whether the file at `path` has exactly the content of `source`.
bool holds(const std::string& path, const SourceFile& source) {
    util::Result<util::PathInfo> info = util::path_info(path);
    // Sizes are compared first, so that files of different length are told apart without hashing
    // either. A folder under the file's name never counts as equal.
    if (!info || !info.value().exists || info.value().is_dir || info.value().size != source.size) {
        return false;
    }
    util::Result<std::string> digest = sha1_file(path);
    // A file that cannot be hashed counts as different: plan_copies then records it as an
    // original, and run_copies goes on to replace it.
    return digest && digest.value() == source.digest;
}

Journal new_journal(const Projection& p) {
    Journal journal;
    journal.root = util::path_to_string(p.game);
    journal.src = util::path_to_string(p.source);
    journal.created = util::timestamp();
    // An empty list that is present, unlike the absent one that plan_copies allows for in a
    // journal read from disk.
    journal.dirs.emplace();
    journal.trees = own_folders();
    journal.saves = Saves{};
    journal.runtime.emplace();
    for (const std::string& path : runtime_paths()) {
        // Only run-time paths that are missing now are listed. One that exists before the first
        // placement is the player's and must not be taken for a left-over of the session.
        if (!util::path_exists(util::path_join(p.game, path))) {
            journal.runtime->push_back(path);
        }
    }
    return journal;
}

// Adds this bundle's save names to the recorded ones and drops none: if the journal holds A and
// the bundle brings B, the result is A, B. The folder is set to the current one. The journal's
// saves are always set afterwards, which place_saves relies on when it reads them without a check.
void merge_save_names(Projection& p, const std::vector<std::string>& files) {
    std::vector<std::string> names = p.journal.saves ? p.journal.saves->names : std::vector<std::string>{};
    for (const std::string& name : bundle_save_names(files)) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    p.journal.saves = Saves{util::path_to_string(p.saves_dir), std::move(names)};
}

// Records each game file in the journal and queues its copy; the digest error of a bundle file.
util::Result<std::vector<CopyJob>> plan_copies(Projection& p, const std::vector<std::string>& files) {
    // Keyed by lower-case path, so that a bundle file spelled with other capitals still finds the
    // entry of an earlier run instead of getting a second one.
    std::unordered_map<std::string, std::size_t> entries;
    for (std::size_t i = 0; i < p.journal.files.size(); ++i) {
        entries.emplace(util::ascii_lowercase(p.journal.files[i].rel), i);
    }
    // Folders already looked at, or recorded as ours: planning creates none, so one look each.
    std::set<std::string> checked_dirs;
    for (const std::string& dir : p.journal.dirs.value_or(std::vector<std::string>{})) {
        checked_dirs.insert(util::ascii_lowercase(dir));
    }
    std::vector<CopyJob> jobs;
    for (const std::string& relative : files) {
        // Saves do not go to their relative path in the game folder; place_saves handles them.
        if (is_save_path(relative)) {
            continue;
        }
        util::Result<SourceFile> source = describe(util::path_join(p.source, relative));
        if (!source) {
            return util::Failure{source.error()};
        }
        std::string target = util::path_join(p.game, relative);
        std::string key = util::ascii_lowercase(relative);
        auto found = entries.find(key);
        // Whether there is an original is decided only when a file gets its first entry. On a
        // later run the file at the target is normally the placed one, so looking again would take
        // it for the player's; the entry's earlier answer stands.
        if (found == entries.end()) {
            bool backup = !is_own_file(relative) && util::path_exists(target);
            // The player already has the same bytes. Without an entry and a job, neither the copy
            // nor the removal touches the file.
            if (backup && holds(target, source.value())) {
                ++p.outcome.untouched;
                continue;
            }
            p.journal.files.push_back(RawFile{relative, backup, {}});
            found = entries.emplace(key, p.journal.files.size() - 1).first;
        }
        // Digests pile up over bundle updates: an entry placed first as version 1 and then as
        // version 2 holds both. keep_players_file needs the older ones to tell a file placed by an
        // earlier run from one that the player changed.
        std::vector<std::string>& digests = p.journal.files[found->second].sha;
        if (std::find(digests.begin(), digests.end(), source.value().digest) == digests.end()) {
            digests.push_back(source.value().digest);
        }
        for (const std::string& folder : ancestors(relative)) {
            // The insert also serves as the test for a first look: a folder seen before yields
            // false and the disk is not asked again. Only folders missing now are recorded, since
            // those are the ones that the copy will create.
            if (checked_dirs.insert(util::ascii_lowercase(folder)).second &&
                !util::path_exists(util::path_join(p.game, folder))) {
                if (!p.journal.dirs) {
                    p.journal.dirs.emplace();
                }
                p.journal.dirs->push_back(folder);
            }
        }
        // The source is moved from here, so this has to stay after the last use of its digest.
        jobs.push_back(CopyJob{std::move(source.value()), std::move(target), found->second});
    }
    return jobs;
}

// Deletes the folders whole, so that a file of an earlier bundle that the current one no longer
// has does not stay behind. It may run only after stash_cef and after the journal is written.
util::Status remove_own_folders(const std::string& game) {
    for (const std::string& folder : own_folders()) {
        if (util::Status removed = util::remove_path(util::path_join(game, folder)); !removed) {
            return removed;
        }
    }
    return {};
}

// A file at the target that the system never placed, while an older original already waits in
// the backup folder (a placed file that the player changed, kept by the last removal). The
// original stays the one that the removal puts back; the player's file is moved aside.
util::Status keep_players_file(Projection& p, const RawFile& entry, const std::string& target) {
    util::Result<std::string> digest = sha1_file(target);
    if (!digest) {
        return util::Status(util::Failure{digest.error()});
    }
    // A known digest means that an earlier run placed this file. It stays where it is, and
    // run_copies skips or overwrites it.
    if (std::find(entry.sha.begin(), entry.sha.end(), digest.value()) != entry.sha.end()) {
        return {};
    }
    // The time stamp keeps files of different runs apart, and the full relative path below it
    // keeps files of the same name from different folders apart.
    std::string kept = std::string(kBackupFolder) + "\\_kept\\" + folder_stamp(util::timestamp()) + "\\" + entry.rel;
    std::string kept_path = util::path_join(p.game, kept);
    if (util::Status created = util::create_folder_tree(util::parent_dir(kept_path)); !created) {
        return created;
    }
    if (util::Status moved = util::rename_path(target, kept_path); !moved) {
        return moved;
    }
    game::launcher_log("project: " + entry.rel + " was changed by someone else, it is kept in " + kept);
    return {};
}

util::Status set_aside_original(Projection& p, const RawFile& entry, const std::string& target) {
    std::string backup = util::path_join(p.game, std::string(kBackupFolder) + "\\" + entry.rel);
    // Nothing to move. This is also the state after a run that stopped between moving the original
    // and placing the new file, so a repeated run simply goes on to the copy.
    if (!util::path_exists(target)) {
        return {};
    }
    // An existing backup is never replaced: the file at the target may by now be a placed one, and
    // moving it there would destroy the player's original.
    if (util::path_exists(backup)) {
        return keep_players_file(p, entry, target);
    }
    if (util::Status created = util::create_folder_tree(util::parent_dir(backup)); !created) {
        return created;
    }
    if (util::Status moved = util::rename_path(target, backup); !moved) {
        return moved;
    }
    ++p.outcome.backed_up;
    return {};
}

// Creates the parent folders as well, including those that plan_copies only recorded as missing
// and those that remove_own_folders has just deleted.
util::Status place(const std::string& source, const std::string& target) {
    if (util::Status created = util::create_folder_tree(util::parent_dir(target)); !created) {
        return created;
    }
    return util::copy_file_replacing(source, target, target + std::string(kPartSuffix));
}

util::Status run_copies(Projection& p, const std::vector<CopyJob>& jobs) {
    for (const CopyJob& job : jobs) {
        // The reference stays valid because the journal's files no longer grow once planning is
        // over.
        const RawFile& entry = p.journal.files[job.entry];
        if (entry.backup) {
            if (util::Status aside = set_aside_original(p, entry, job.target); !aside) {
                return aside;
            }
        }
        // Checked after the original is set aside. On a repeated run with an unchanged bundle this
        // skips everything outside the own folders.
        if (holds(job.target, job.source)) {
            continue;
        }
        if (util::Status placed = place(job.source.path, job.target); !placed) {
            return placed;
        }
        ++p.outcome.copied;
    }
    return {};
}

util::Status place_saves(Projection& p, const std::vector<std::string>& files) {
    for (const std::string& relative : files) {
        if (!is_save_path(relative) || !save_folder_name(relative)) {
            continue;
        }
        std::string source = util::path_join(p.source, relative);
        std::string target = util::path_join(p.saves_dir, path_in_saves(relative));
        if (!same_content(source, target)) {
            if (util::Status placed = place(source, target); !placed) {
                return placed;
            }
            ++p.outcome.copied;
        }
        (void)util::set_file_times(target, kSaveTimestamp);
    }
    // Folders get their time last, because writing a file into a folder changes the folder's own
    // time. The names include those of earlier bundles. A time that cannot be set does not fail
    // the projection.
    for (const std::string& name : p.journal.saves->names) {
        (void)util::set_file_times(util::path_join(p.saves_dir, name), kSaveTimestamp);
    }
    return {};
}

void log_refused(const Journal& journal) {
    for (const std::string& text : journal.refused) {
        game::launcher_log("project: journal entry " + text + " refused, it leaves the game folder");
    }
}

// Returns the outcome with the counts reached so far, so a failed run still tells how many files
// it had copied and moved.
ProjectOutcome failed(Projection& p, const std::string& error, bool logged = true) {
    if (logged) {
        game::launcher_log("project error " + error);
    }
    p.outcome.error = error;
    p.outcome.ok = false;
    return p.outcome;
}

// project_bundle compares the returned error with this text to keep it out of the error log, so
// both places must use the constant.
constexpr std::string_view kPreviousNotClean = "previous game folder is not clean";

// The journal to project under: the one on disk, an adopted one, or a new one; the error that
// stops the projection.
std::optional<std::string> open_journal(Projection& p, std::string_view journal_path) {
    std::optional<Journal> journal = read_journal(journal_path);
    // The journal path holds one record only. Writing this folder's journal over that of another
    // would lose the list needed to clean the other one, so that folder is cleaned first, and a
    // failure stops the run.
    if (journal && !same_folder(journal->root, p.game)) {
        UnprojectOutcome previous = unproject_bundle(journal_path, std::nullopt, std::nullopt, std::nullopt,
                                                     [](std::string_view line) { game::launcher_log(line); });
        if (!previous.clean) {
            return std::string(kPreviousNotClean);
        }
        journal.reset();
    }
    // Has to happen before project_bundle deletes the own folders; unstash_cef is its counterpart
    // at the end of the run.
    if (util::Status stashed = stash_cef(p.game); !stashed) {
        return stashed.error();
    }
    if (journal) {
        log_refused(*journal);
        // The recorded journal is continued, not rebuilt: its backup flags and digests describe
        // the state before the first placement, which can no longer be read from the folder.
        p.journal = std::move(*journal);
    } else if (has_own_folders(p.game)) {
        p.journal = adopt_install(p.source, p.game, p.saves_dir);
        p.outcome.adopted = true;
    } else {
        p.journal = new_journal(p);
    }
    // A journal from disk may name the bundle folder of an earlier run, so the source is set
    // whichever way the journal was obtained.
    p.journal.src = util::path_to_string(p.source);
    return std::nullopt;
}

}  // namespace

// Only ASCII letters are folded: C:\Games and c:\games are the same folder, while names that
// differ in the case of an accented letter are not.
bool same_folder(std::string_view a, std::string_view b) {
    return util::ascii_lowercase(util::absolute_path(a)) == util::ascii_lowercase(util::absolute_path(b));
}

ProjectOutcome project_bundle(std::string_view source, std::string_view game, std::string_view journal_path,
                              std::string_view saves_dir) {
    Projection p{std::string(source), std::string(game), std::string(saves_dir), {}, {}};
    // Read before the lock is taken and before any journal is opened, so that an empty bundle
    // leaves everything as it was.
    std::vector<std::string> files = read_bundle_files(source);
    if (files.empty()) {
        return failed(p, "empty bundle", false);
    }
    // Held by this local until the function returns, and so over every step below, including the
    // error returns.
    util::Result<game::GameFolderLock> lock = game::GameFolderLock::acquire(game);
    if (!lock) {
        return failed(p, lock.error());
    }
    if (std::optional<std::string> error = open_journal(p, journal_path)) {
        return failed(p, *error, *error != kPreviousNotClean);
    }
    merge_save_names(p, files);
    util::Result<std::vector<CopyJob>> jobs = plan_copies(p, files);
    if (!jobs) {
        return failed(p, jobs.error());
    }
    // Nothing in the game folder has changed yet but the browser runtime's stash: the journal
    // lists everything that is about to be placed before the first change.
    if (util::Status written = write_journal(journal_path, p.journal); !written) {
        return failed(p, written.error());
    }
    if (util::Status removed = remove_own_folders(p.game); !removed) {
        return failed(p, removed.error());
    }
    if (util::Status copied = run_copies(p, jobs.value()); !copied) {
        return failed(p, copied.error());
    }
    if (util::Status saves = place_saves(p, files); !saves) {
        return failed(p, saves.error());
    }
    if (util::Status unstashed = unstash_cef(p.game); !unstashed) {
        return failed(p, unstashed.error());
    }
    p.outcome.ok = true;
    return p.outcome;
}

}  // namespace projection
