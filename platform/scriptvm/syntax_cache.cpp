/*
 * Finds an earlier load's result by comparing whole file sets one by one under a mutex; the shared
 * pointer it returns stays valid after the lock is gone.
 */
#include "platform/scriptvm/syntax_cache.h"

#include <algorithm>

namespace ScriptVM {
namespace {

// The same files in another order count as different.
bool SameFiles(const std::vector<SourceFile>& a, const std::vector<SourceFile>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SourceFile& x, const SourceFile& y) {
        return x.declarations == y.declarations && x.path == y.path && x.text == y.text;
    });
}

}  // namespace

std::shared_ptr<const ResolvedFiles> SyntaxCache::Find(const std::vector<SourceFile>& files) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (SameFiles(entry.files, files)) return entry.resolved;
    }
    return nullptr;
}

void SyntaxCache::Keep(const std::vector<SourceFile>& files, std::shared_ptr<const ResolvedFiles> resolved) {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        // Two loads can both miss in Find and then arrive here; the first result stays.
        if (SameFiles(entry.files, files)) return;
    }
    entries_.push_back({files, std::move(resolved)});
}

}  // namespace ScriptVM
