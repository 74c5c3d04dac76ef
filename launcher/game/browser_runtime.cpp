/*
 * This code makes sure that a game folder's stash holds a usable browser runtime. ensure_cef first
 * takes back a runtime left in the plug-in's folder and stops there if the stash is then ready.
 * Otherwise it downloads the archive into memory, compares its digest, and only then lets
 * install_cef_archive change the stash. The marker file ties the steps together: readiness
 * requires it, and it is absent for as long as an unpack is unfinished. Failures are logged and
 * end in false.
 */
#include "launcher/game/browser_runtime.h"

#include <zip.h>

#include <memory>

#include "launcher/app/ascii.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/http.h"
#include "launcher/app/open_file.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "launcher/game/cef_build_settings.h"
#include "launcher/game/cef_stash.h"
#include "launcher/game/content.h"
#include "launcher/game/launch_status.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/relative_path.h"
#include "platform/win/environment.h"

namespace game {
namespace {

// Entries are copied through a buffer of this size on the stack, so a large file is not held
// unpacked in memory.
constexpr std::size_t kUnpackBlockBytes = 8 * 1024;

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using Entry = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

// The archive reads straight from the given bytes without copying or owning them, so they must
// outlive the returned handle.
util::Result<Archive> open_archive(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        // The text is copied first because it belongs to the error object that is finished below.
        std::string text = zip_error_strerror(&error);
        if (source != nullptr) {
            // libzip takes over the source only when the open succeeds; after a failure it still
            // has to be freed here.
            zip_source_free(source);
        }
        zip_error_fini(&error);
        return util::Failure{"the archive does not open: " + text};
    }
    zip_error_fini(&error);
    // zip_discard closes the archive without writing anything back, which suits one opened for
    // reading.
    return Archive(archive, &zip_discard);
}

util::Status unpack_file(zip_t* archive, zip_uint64_t index, const std::string& target) {
    // An archive may list "locales/ru.pak" without an entry for "locales/", so the parent folders
    // are made here.
    if (util::Status parent = util::create_folder_tree(util::parent_dir(target)); !parent) {
        return parent;
    }
    Entry entry(zip_fopen_index(archive, index, 0), &zip_fclose);
    if (!entry) {
        return util::Failure{std::string("an entry does not open: ") + zip_strerror(archive)};
    }
    // An existing file of that name is emptied and replaced, which lets a new version unpack over
    // an old one.
    util::OpenFile file(Win::CreateFile(target, Win::GENERIC_WRITE, 0, Win::CREATE_ALWAYS));
    if (!file.valid()) {
        return util::last_system_error();
    }
    char block[kUnpackBlockBytes];
    for (;;) {
        zip_int64_t got = zip_fread(entry.get(), block, sizeof block);
        if (got < 0) {
            // A failure here or in a write leaves a partial file behind; the missing marker keeps
            // the stash from counting as ready.
            return util::Failure{std::string("an entry does not read: ") + zip_file_strerror(entry.get())};
        }
        if (got == 0) {
            return {};
        }
        if (!file.write_all(std::string_view(block, std::size_t(got)))) {
            return util::last_system_error();
        }
    }
}

// Names that are absolute or climb out of the stash are passed over.
util::Status unpack(const std::string& bytes, std::string_view stash) {
    util::Result<Archive> archive = open_archive(bytes);
    if (!archive) {
        return util::Failure{archive.error()};
    }
    zip_int64_t count = zip_get_num_entries(archive.value().get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* raw = zip_get_name(archive.value().get(), zip_uint64_t(index), 0);
        // A string_view must not be built from a null pointer, so an unreadable name becomes an
        // empty one.
        std::string_view name = raw != nullptr ? raw : "";
        std::optional<std::string> relative = projection::contained_relative_path(name);
        if (!relative) {
            continue;
        }
        const std::string target = util::path_join(stash, *relative);
        // A trailing separator in the archive's own name marks a folder entry; both kinds of slash
        // count.
        util::Status done = name.ends_with('/') || name.ends_with('\\')
                                ? util::create_folder_tree(target)
                                : unpack_file(archive.value().get(), zip_uint64_t(index), target);
        if (!done) {
            return done;
        }
    }
    return {};
}

}  // namespace

std::string cef_download_url() {
    // Outside test mode the variable is not even read, so the environment cannot redirect the
    // download.
    if (util::test_root()) {
        if (std::optional<std::string> url = Win::GetEnvironmentVariable("VANTOREL_CEF_URL")) {
            return *url;
        }
    }
    return std::string(kCefBuildUrl);
}

std::string_view cef_expected_sha256() { return kCefBuildSha256; }

util::Status install_cef_archive(const std::string& bytes, std::string_view stash) {
    const std::string marker = util::path_join(stash, kCefMarker);
    if (util::Status created = util::create_folder_tree(stash); !created) {
        return created;
    }
    // From here until the last line the stash is not ready, whatever happens in between. A stash
    // without a marker passes this step too.
    if (util::Status gone = util::remove_path(marker); !gone) {
        return gone;
    }
    if (util::Status unpacked = unpack(bytes, stash); !unpacked) {
        return unpacked;
    }
    return util::write_file_atomic(marker, kCefVersion);
}

bool cef_stash_ready(std::string_view game) {
    const std::string stash = projection::cef_stash_dir(game);
    util::Result<std::string> marker = util::read_file(util::path_join(stash, kCefMarker));
    // The whole marker must match after trimming: "156\r\n" does, "1560" does not. Looking for the
    // library as well catches a marker left behind without its runtime.
    return marker && util::trim_ascii_space(marker.value()) == kCefVersion && util::path_exists(util::path_join(stash, "libcef.dll"));
}

bool ensure_cef(std::string_view game) {
    // A failed move is only logged, because the stash may still be ready or can be filled by a
    // download.
    if (util::Status stashed = projection::stash_cef(game); !stashed) {
        launcher_log("cef stash failed " + stashed.error());
    }
    if (cef_stash_ready(game)) {
        return true;
    }
    // Sent before the request, so that a progress text shows before the first bytes arrive.
    emit_launch_status(app::interface_progress_text(0));
    util::Result<net::Bytes> archive = net::download(cef_download_url(), &app::interface_progress_status);
    if (!archive) {
        launcher_log("cef install failed " + archive.error());
        return false;
    }
    // The check comes before the stash is changed, so a wrong archive leaves an older runtime and
    // its marker untouched. The comparison is exact text, which needs both digests in lower case.
    if (projection::sha256_hex(archive.value()) != cef_expected_sha256()) {
        launcher_log("cef checksum mismatch");
        return false;
    }
    emit_launch_status("Установка интерфейса");
    if (util::Status installed = install_cef_archive(archive.value(), projection::cef_stash_dir(game)); !installed) {
        launcher_log("cef install failed " + installed.error());
        return false;
    }
    launcher_log("cef installed");
    return true;
}

}  // namespace game
