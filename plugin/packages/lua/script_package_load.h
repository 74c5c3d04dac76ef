#pragma once
// Reading a verified script package from the package cache into memory. Every file is proven
// against the signed package manifest again before any byte of it reaches Lua.
#include <cstdint>
#include <string>

#include "plugin/packages/lua/resource_types.h"
#include "plugin/packages/package_info.h"

namespace Vantorel::Scripting {

// The largest script package that is started.
inline constexpr uint64_t kMaxScriptPackageBytes = 16u << 20;

// False with the reason in `error`, and `package` empty.
bool LoadScriptPackage(const Packages::PackageInfo& info, ScriptPackage& package, std::string& error);

}  // namespace Vantorel::Scripting
