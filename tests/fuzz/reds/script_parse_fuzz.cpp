// Parses arbitrary bytes as a script file and indexes the result. The stand-in game loads
// whatever script files a game folder holds, so the front end must end on every input, with
// diagnostics that point inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/scriptsyntax/index.h"
#include "platform/scriptsyntax/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = Reds::ParseSource("fuzz.reds", text);
    uint32_t lines = 1;
    for (char c : text) lines += c == '\n';
    for (const Reds::Diagnostic& diagnostic : parsed.diagnostics) {
        if (diagnostic.position.line < 1 || diagnostic.position.line > lines || diagnostic.position.column < 1) std::abort();
    }
    std::vector<Reds::SourceModule> files;
    files.push_back(std::move(parsed.module));
    std::vector<Reds::Diagnostic> diagnostics;
    Reds::DeclarationIndex index = Reds::DeclarationIndex::Build(files, diagnostics);
    (void)index.ToJson();
    return 0;
}
