/*
 * Streams files to disk for the install, block by block, reporting the bytes to the progress as
 * they are written. unpack_bundle walks the archive by index, turns each entry name into a path
 * inside the target folder and hands it to one EntryWriter, which makes folders and writes files.
 * The first error ends the work and is returned; what was written before it stays on disk. The
 * archive is borrowed and never closed here.
 */
#include "launcher/game/bundle_unpack.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "launcher/app/files.h"
#include "launcher/app/open_file.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "launcher/game/installer_log.h"
#include "launcher/game/relative_path.h"

namespace installer {
namespace {

constexpr std::size_t kProgramBlockBytes = 1 << 20;
constexpr std::size_t kEntryBlockBytes = 256 * 1024;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileCloser>;


// Call it directly after the failed system call, since another call in between could replace the
// last error. In a return statement it runs before the destructors of the open files, so closing
// them cannot disturb the code.
util::Failure failure_at(std::string_view path) {
    util::Failure failure = util::last_system_error();
    failure.text = std::string(path) + ": " + failure.text;
    return failure;
}

// One entry after the other, with one block buffer and without asking again for a folder made
// for an earlier entry.
class EntryWriter {
public:
    EntryWriter(zip_t* archive, InstallProgress& progress) : archive_(archive), progress_(progress) {}

    // Makes the parent folder, then copies the entry through the shared block. The target is
    // opened with CREATE_ALWAYS, so when two entries share a path the later one replaces the
    // earlier.
    util::Status write(zip_uint64_t index, const std::string& target, const std::string& label) {
        if (util::Status folder = make_folder(util::parent_dir(target)); !folder) return folder;
        util::OpenFile out(Win::CreateFile(target, Win::GENERIC_WRITE, 0, Win::CREATE_ALWAYS));
        if (!out.valid()) return failure_at(target);
        ZipEntry entry(zip_fopen_index(archive_, index, 0));
        if (!entry) return util::Failure{"bundle entry " + label + " does not open: " + zip_strerror(archive_)};
        for (;;) {
            // A negative count is a read error and zero is the end of the entry; an empty entry
            // therefore leaves an empty file.
            zip_int64_t got = zip_fread(entry.get(), block_.get(), kEntryBlockBytes);
            if (got < 0) return util::Failure{"bundle entry " + label + " does not read: " + zip_file_strerror(entry.get())};
            if (got == 0) break;
            if (!out.write_all(std::string_view(block_.get(), std::size_t(got)))) return failure_at(target);
            progress_.add(std::uint64_t(got), label);
        }
        // On the disk before the bundle is swapped in: a power cut after the swap must not leave
        // the launcher with truncated files.
        if (!Win::FlushFileBuffers(out.get())) return failure_at(target);
        return {};
    }

    util::Status make_folder(const std::string& folder) {
        if (made_.contains(folder)) return {};
        if (util::Status created = util::create_folder_tree(folder); !created) return created;
        // Remembered only after success. Just this exact text is stored, not its parents, so a
        // parent asked for later goes to the disk once more.
        made_.insert(folder);
        return {};
    }

private:
    zip_t* archive_;
    InstallProgress& progress_;
    // Left uninitialised on purpose: only the `got` bytes that a read has just filled are ever
    // written out.
    std::unique_ptr<char[]> block_ = std::make_unique_for_overwrite<char[]>(kEntryBlockBytes);
    std::unordered_set<std::string> made_;
};

}  // namespace

util::Status copy_program(std::string_view from, std::string_view to, std::string_view label,
                          InstallProgress& progress) {
    util::OpenFile in(Win::CreateFile(from, Win::GENERIC_READ, util::kShareAll, Win::OPEN_EXISTING));
    if (!in.valid()) return failure_at(from);
    // Share mode 0 keeps others from opening the file while it is half written; CREATE_ALWAYS
    // empties an existing one.
    util::OpenFile out(Win::CreateFile(to, Win::GENERIC_WRITE, 0, Win::CREATE_ALWAYS));
    if (!out.valid()) return failure_at(to);
    std::vector<char> block(kProgramBlockBytes);
    for (;;) {
        std::uint32_t got = 0;
        if (!Win::ReadFile(in.get(), block.data(), std::uint32_t(block.size()), &got)) return failure_at(from);
        // A successful read of zero bytes is how ReadFile reports the end of a file.
        if (got == 0) break;
        if (!out.write_all(std::string_view(block.data(), got))) return failure_at(to);
        progress.add(got, label);
    }
    if (!Win::FlushFileBuffers(out.get())) return failure_at(to);
    return {};
}

util::Status unpack_bundle(zip_t* archive, std::string_view folder, InstallProgress& progress) {
    EntryWriter writer(archive, progress);
    // Made up front so that the folder exists even when the archive has no entries to write.
    if (util::Status created = writer.make_folder(std::string(folder)); !created) return created;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, zip_uint64_t(i), 0);
        std::optional<std::string> relative = name ? projection::contained_relative_path(name) : std::nullopt;
        if (!relative) {
            log("skipped bundle entry " + std::string(name ? name : "?") + ": its name leaves the folder");
            continue;
        }
        std::string target = util::path_join(folder, *relative);
        // `name` cannot be null here, because `relative` only holds a value when there was a name.
        // The raw name is asked for the trailing slash, which is how a zip marks a folder entry.
        std::string_view entry_name(name);
        util::Status written = entry_name.ends_with('/')
                                   ? writer.make_folder(target)
                                   : writer.write(zip_uint64_t(i), target, "resources\\mod\\" + *relative);
        if (!written) return written;
    }
    return {};
}

// An entry whose size libzip does not know adds nothing. Entries that unpack_bundle skips for
// their names are counted too, so the bytes written can be fewer than this total.
std::uint64_t unpacked_size(zip_t* archive) {
    std::uint64_t total = 0;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) total += stat.size;
    }
    return total;
}

}  // namespace installer
