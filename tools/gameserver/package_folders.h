#pragma once
// The packages a game server serves from a folder: every package folder directly inside it, as
// "pkgsign sign" writes them (manifest.vpkg, manifest.sig and the files at their paths).
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gameserver/package_serving.h"

namespace GameServer {

// The packages in folder-name order, with their bytes as they lie on disk: nothing is checked
// against the signature. A folder whose manifest cannot be read or parsed, or that lacks a
// listed file, is left out and named with the reason in `skipped`.
std::vector<ServedPackage> LoadPackageFolders(const std::filesystem::path& folder, std::vector<std::string>& skipped);

}  // namespace GameServer
