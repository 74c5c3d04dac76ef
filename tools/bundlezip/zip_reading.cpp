/*
 * Opens ZIP archives read-only through libzip and reads single entries whole into memory.
 */
#include "tools/bundlezip/zip_reading.h"

namespace bundlezip {

ZipReader open_zip_file(const std::filesystem::path& path) {
    int error = 0;
    return ZipReader(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
}

std::optional<std::string> read_zip_entry(zip_t* archive, zip_uint64_t index) {
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, index, 0),
                                                            &zip_fclose);
    if (!file)
        return std::nullopt;
    std::string content(stat.size, '\0');
    zip_int64_t done = 0;
    while (done < static_cast<zip_int64_t>(content.size())) {
        // One read may return fewer bytes than asked for. Ending before the stated size counts as
        // failure, while an empty entry skips the loop and gives an empty string.
        const zip_int64_t got = zip_fread(file.get(), content.data() + done, content.size() - done);
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    return content;
}

}  // namespace bundlezip
