// Any text: refused, or a relative path that cannot leave the folder it is joined to and that
// reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher/game/relative_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> relative = projection::contained_relative_path(text);
  if (!relative) return 0;
  if (relative->empty() || relative->front() == '\\' || relative->find('/') != std::string::npos) __builtin_trap();
  if (projection::contained_relative_path(*relative) != relative) __builtin_trap();
  for (std::string_view part : projection::components(*relative)) {
    if (part == "." || part == ".." || part.find(':') != std::string_view::npos) __builtin_trap();
  }
  return 0;
}
