#pragma once
// Tests: the bundle that this build wrote, read back entry by entry.
#include <map>
#include <string>

#include "tools/bundlezip/zip_reading.h"

namespace bundlezip {

// Path below the root folder -> content, of every entry of the built bundle.
inline std::map<std::string, std::string> read_built_bundle() {
    std::map<std::string, std::string> contents;
    const ZipReader archive = open_zip_file(VANTOREL_BUNDLE_ZIP);
    if (!archive)
        return contents;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        const std::string name = zip_get_name(archive.get(), i, 0);
        contents[name.substr(name.find('/') + 1)] =
            read_zip_entry(archive.get(), i).value_or("<unreadable>");
    }
    return contents;
}

}  // namespace bundlezip
