#pragma once
// For tests and benchmarks: the game-side bundle as the installer lays it out beside the
// launcher, unpacked from the build's bundle archive (the files under one project's root
// folder). Callers link libzip.
#include <zip.h>

#include <filesystem>
#include <string>

#include "launcher/testing/sandbox.h"

namespace testing_support {

// The files under "<root>/" in the archive, written below `target`; false when the archive or an
// entry cannot be read.
inline bool unpack_bundle_root(const std::filesystem::path& archive_path, const std::string& root,
                               const std::filesystem::path& target) {
    int error = 0;
    zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) return false;
    const std::string prefix = root + "/";
    bool complete = true;
    for (zip_int64_t k = 0; complete && k < zip_get_num_entries(archive, 0); ++k) {
        const std::string name = zip_get_name(archive, zip_uint64_t(k), 0);
        if (!name.starts_with(prefix) || name.ends_with("/")) continue;
        zip_stat_t stat;
        zip_file_t* file = zip_stat_index(archive, zip_uint64_t(k), 0, &stat) == 0 ? zip_fopen_index(archive, zip_uint64_t(k), 0) : nullptr;
        if (file == nullptr) {
            complete = false;
            break;
        }
        std::string bytes(stat.size, '\0');
        complete = zip_fread(file, bytes.data(), bytes.size()) == zip_int64_t(bytes.size());
        zip_fclose(file);
        if (complete) Sandbox::write(target / name.substr(prefix.size()), bytes);
    }
    zip_close(archive);
    return complete;
}

}  // namespace testing_support
