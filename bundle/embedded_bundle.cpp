#include "bundle/embedded_bundle.h"

// The assembler copies the archive into read-only data at build time; the build makes this
// object depend on the archive, so a new bundle rebuilds it.
asm(".section .rodata.vantorel_bundle,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl vantorel_bundle_begin\n"
    ".hidden vantorel_bundle_begin\n"
    "vantorel_bundle_begin:\n"
    ".incbin \"" VANTOREL_BUNDLE_ZIP
    "\"\n"
    "vantorel_bundle_end:\n"
    ".balign 8\n"
    ".globl vantorel_bundle_size\n"
    ".hidden vantorel_bundle_size\n"
    "vantorel_bundle_size:\n"
    ".quad vantorel_bundle_end - vantorel_bundle_begin\n"
    ".previous\n");

extern "C" const unsigned char vantorel_bundle_begin[];
extern "C" const unsigned long long vantorel_bundle_size;

namespace installer {

std::span<const unsigned char> embedded_bundle() {
    return {vantorel_bundle_begin, static_cast<size_t>(vantorel_bundle_size)};
}

}  // namespace installer
