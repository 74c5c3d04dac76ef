#include "launcher/game/installer_bundle.h"

#include "bundle/embedded_bundle.h"

namespace installer {

BundleArchive open_bundle() {
    return open_zip_in_memory(embedded_bundle());
}

BundleArchive open_zip_in_memory(std::span<const unsigned char> bytes) {
    // libzip takes zero bytes for an empty archive; they are no archive at all.
    if (bytes.empty()) return nullptr;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive && source)
        zip_source_free(source);
    return BundleArchive(archive);
}

}  // namespace installer
