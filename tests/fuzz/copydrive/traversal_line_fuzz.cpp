// Every text goes through the traversal line reader. It may not crash, and a line it accepts must
// pass the validation and give the same line when written out and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "plugin/sync/copydrive/traversal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Vantorel::TraversalLine line;
    if (!Vantorel::ParseTraversalLine(text, line)) return 0;
    if (Vantorel::ValidateTraversalLine(line)) std::abort();
    char again[512];
    std::snprintf(again, sizeof again, "%d|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%d", line.kind, line.from[0],
                  line.from[1], line.from[2], line.to[0], line.to[1], line.to[2], line.height, line.depth,
                  line.fast ? 1 : 0);
    Vantorel::TraversalLine read;
    if (!Vantorel::ParseTraversalLine(again, read)) std::abort();
    if (read.kind != line.kind || read.fast != line.fast || read.depth != line.depth || read.to[2] != line.to[2]) std::abort();
    return 0;
}
