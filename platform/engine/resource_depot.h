#pragma once
// The game's resource depot: which resource paths the installed archives hold. The stand-in
// game's archives hold the avatar templates of the bundle's archive and the layer graph; a test
// can take files away (or put them back) to play an archive without them. Any thread.
#include <cstdint>
#include <string_view>

namespace Engine {

class ResourceDepot {
public:
    static ResourceDepot& Get();

    // Whether a file of that path hash (resource_path.h) is in the archives.
    bool Exists(uint64_t pathHash) const;
    void Remove(std::string_view path);
    void Add(std::string_view path);
};

}  // namespace Engine
