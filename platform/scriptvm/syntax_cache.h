#pragma once
// The parsed and resolved files of a load that left nothing out, kept for the next machine that
// loads the very same files (paths, texts, declaration flags, in load order): it skips parsing
// and indexing and binds its own program to the engine it finds. A kept set is never changed
// again, so machines built from it share nothing that one of them could alter. Any thread.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/scriptsyntax/ast.h"
#include "platform/scriptsyntax/index.h"
#include "platform/scriptvm/program.h"

namespace ScriptVM {

// Files as one load parsed them and the index over them; the index points into `modules`.
struct ResolvedFiles {
    std::vector<Reds::SourceModule> modules;
    Reds::DeclarationIndex index;
};

class SyntaxCache {
public:
    // What an earlier load kept for exactly these files; null when none.
    std::shared_ptr<const ResolvedFiles> Find(const std::vector<SourceFile>& files) const;
    // Keeps `resolved` for these files (one module per file, same order).
    void Keep(const std::vector<SourceFile>& files, std::shared_ptr<const ResolvedFiles> resolved);

private:
    struct Entry {
        std::vector<SourceFile> files;
        std::shared_ptr<const ResolvedFiles> resolved;
    };
    mutable std::mutex mutex_;
    // One per distinct file set: a test program loads a handful.
    std::vector<Entry> entries_;
};

}  // namespace ScriptVM
