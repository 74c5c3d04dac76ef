#pragma once
// What the package service knows under a name: built-in content or a verified server package.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "plugin/packages/manifest.h"

namespace Vantorel::Packages {

enum class PackageSource : std::uint8_t {
  None = 0,      // nothing known under that name
  BuiltIn = 1,   // a folder registered at start-up
  Server = 2,    // a server package that passed every check
};

struct PackageInfo {
  PackageSource source = PackageSource::None;
  std::string name;            // empty for none
  std::uint32_t version = 0;   // the ready version, or the registered one
  std::filesystem::path folder;  // the store folder or the registered folder
  // Only for a server package; holding it keeps the record alive after the package changes.
  std::shared_ptr<const Manifest> manifest;
};

}  // namespace Vantorel::Packages
