// Any text: the parser refuses it with a reason or accepts it in its one canonical form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/packages/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Vantorel::Packages;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Manifest manifest;
  std::string error;
  if (!ParseManifest(text, manifest, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (WriteManifest(manifest) != text) __builtin_trap();
  std::uint64_t total = 0;
  for (const ManifestFile& file : manifest.files) {
    if (CheckFilePath(file.path, manifest.type) || manifest.FindFile(file.path) != &file) {
      __builtin_trap();
    }
    total += file.size;
  }
  if (total != manifest.totalSize || total > kMaxPackageBytes) __builtin_trap();
  return 0;
}
