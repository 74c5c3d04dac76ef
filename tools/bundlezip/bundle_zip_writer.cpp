/*
 * Packs planned entries into a ZIP through libzip and gives the file its final name only once it
 * has passed the layout check. write_bundle_zip writes to a neighbouring ".partial" file, reopens
 * that with check_bundle_zip and renames it; on a failure it removes the file and rethrows.
 * ZipWriter only queues entries, and the archive is produced in close(), so the source files must
 * stay in place until then.
 */
#include "tools/bundlezip/bundle_zip_writer.h"

#include <zip.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/bundlezip/bundle_zip_check.h"

namespace fs = std::filesystem;

namespace bundlezip {
namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// An archive being written; discarded unless it was closed.
class ZipWriter {
public:
    explicit ZipWriter(const fs::path& path) {
        int error = 0;
        archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive_)
            fail("cannot create \"" + path.string() + "\"");
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter() {
        if (archive_)
            zip_discard(archive_);
    }

    // libzip reads buffers only when the archive is closed, so the texts live as long as the
    // writer.
    void add_text(const std::string& name, std::string text) {
        const std::string& kept = texts_.emplace_back(std::move(text));
        add(name, zip_source_buffer(archive_, kept.data(), kept.size(), 0));
    }

    void add_file(const std::string& name, const fs::path& source) {
        // Offset 0 and length -1 take the whole file.
        zip_source_t* data = zip_source_file(archive_, source.c_str(), 0, -1);
        if (!data)
            fail("cannot read \"" + source.string() + "\": " + zip_strerror(archive_));
        add(name, data);
    }

    void close() {
        // A failed zip_close leaves the archive open, so the pointer is cleared only on success
        // and the destructor still discards it otherwise.
        if (zip_close(archive_) != 0)
            fail(std::string("cannot write the archive: ") + zip_strerror(archive_));
        archive_ = nullptr;
    }

private:
    void add(const std::string& name, zip_source_t* data) {
        if (!data)
            fail("cannot add \"" + name + "\": " + zip_strerror(archive_));
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when the add succeeds; after a failure it
            // still belongs to this method.
            zip_source_free(data);
            fail("cannot add \"" + name + "\": " + zip_strerror(archive_));
        }
        // Deflate even where storing would be smaller: the bundle's format has every entry
        // deflated.
        if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     9) != 0) {
            fail("cannot deflate \"" + name + "\": " + zip_strerror(archive_));
        }
    }

    zip_t* archive_ = nullptr;
    // A deque keeps references to its elements valid when more are appended. A growing vector
    // would move the strings, and the bytes of a short string can lie inside the string object
    // itself, leaving libzip with a stale pointer.
    std::deque<std::string> texts_;
};

void write_entries(const fs::path& path, const std::string& prefix,
                   const std::vector<BundleEntry>& entries) {
    ZipWriter writer(path);
    writer.add_text(prefix + std::string(kManifestName), manifest_json(entries));
    for (const BundleEntry& entry : entries) {
        if (entry.placeholder) {
            writer.add_text(prefix + entry.path, placeholder_text(entry.path));
        } else {
            writer.add_file(prefix + entry.path, entry.source);
        }
    }
    writer.close();
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

}  // namespace

std::string manifest_json(const std::vector<BundleEntry>& entries) {
    nlohmann::json paths = nlohmann::json::array();
    for (const BundleEntry& entry : entries)
        paths.push_back(entry.path);
    // An indent of 1 puts each path on its own line after one space.
    return paths.dump(1) + "\n";
}

void write_bundle_zip(const fs::path& out, std::string_view root,
                      const std::vector<BundleEntry>& entries) {
    // Appending turns bundle.zip into bundle.zip.partial in the same folder, which keeps the
    // rename within one file system.
    fs::path partial = out;
    partial += ".partial";
    try {
        write_entries(partial, std::string(root) + "/", entries);
        const std::vector<std::string> problems = check_bundle_zip(partial, root);
        if (!problems.empty())
            fail("the written archive is not a sound bundle:" + join_lines(problems));
        fs::rename(partial, out);
    } catch (...) {
        std::error_code ignored;
        // The error code overload does not throw for a file system error, so a failed removal
        // cannot replace the exception being rethrown.
        fs::remove(partial, ignored);
        throw;
    }
}

}  // namespace bundlezip
