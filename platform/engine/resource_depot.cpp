/*
 * Answers whether a resource path is present by looking its hash up in one process-wide set. The
 * set starts with the built-in list of paths, and Add and Remove change it for every later Exists.
 * ResourceDepot itself holds no state; each method takes the same mutex around its access.
 */
#include "platform/engine/resource_depot.h"

#include <mutex>
#include <unordered_set>

#include "platform/engine/resource_path.h"

namespace Engine {
namespace {

constexpr std::string_view kArchiveFiles[] = {
    "vantorelrp\\avatar\\look_ma.ent",       "vantorelrp\\avatar\\look_wa.ent",
    "vantorelrp\\avatar\\avatar_ma.ent",     "vantorelrp\\avatar\\avatar_wa.ent",
    "vantorelrp\\avatar\\look_layer_ma.ent", "vantorelrp\\avatar\\look_layer_wa.ent",
    "vantorelrp\\avatar\\look_itp_ma.ent",   "vantorelrp\\avatar\\look_itp_wa.ent",
    "vantorelrp\\avatar\\humanoid_layer.animgraph",
};

struct Files {
    std::mutex mutex;
    std::unordered_set<uint64_t> hashes;
    // Paths go in by hash, so spellings that normalize alike are one entry: "A/B" and "a\b" add or
    // remove the same file.
    Files() {
        for (std::string_view path : kArchiveFiles) hashes.insert(ResourcePathHash(path));
    }
};

Files& TheFiles() {
    // Built on first use, which C++ makes safe when several threads arrive at once.
    static Files files;
    return files;
}

}  // namespace

ResourceDepot& ResourceDepot::Get() {
    static ResourceDepot depot;
    return depot;
}

bool ResourceDepot::Exists(uint64_t pathHash) const {
    Files& files = TheFiles();
    std::lock_guard lock(files.mutex);
    return files.hashes.contains(pathHash);
}

void ResourceDepot::Remove(std::string_view path) {
    Files& files = TheFiles();
    std::lock_guard lock(files.mutex);
    files.hashes.erase(ResourcePathHash(path));
}

void ResourceDepot::Add(std::string_view path) {
    Files& files = TheFiles();
    std::lock_guard lock(files.mutex);
    files.hashes.insert(ResourcePathHash(path));
}

}  // namespace Engine
