// Any install journal on disk: a journal read has a game folder, keeps only paths that stay inside
// it, and reads back the same once written.
#include <cstdlib>

#include "launcher/game/journal.h"
#include "launcher/game/relative_path.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "tests/fuzz/support/input_file.h"

namespace {

// Hands the input to the journal reader as a file and aborts when an accepted journal breaks a
// rule. Its root and path lists are checked first, then it is written to a second file, read again
// and compared as text.
void CheckContained(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // A refused path compares unequal too, so this demands a path that is both contained and
        // already in its final form.
        if (projection::contained_relative_path(path) != path) std::abort();
    }
}

// A list the journal does not have passes unchecked.
void CheckContained(const std::optional<std::vector<std::string>>& paths) {
    if (paths) CheckContained(*paths);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInput::InputFiles files;
    std::string text(FuzzInput::Text(data, size));
    std::optional<projection::Journal> journal = projection::read_journal(files.Write("data/installed-rp.json", text));
    // Refusing the input is a valid outcome.
    if (!journal) return 0;
    if (journal->root.empty()) std::abort();
    for (const projection::RawFile& placed : journal->files) CheckContained({placed.rel});
    CheckContained(journal->dirs);
    CheckContained(journal->runtime);
    CheckContained(journal->trees);
    if (journal->saves) CheckContained(journal->saves->names);
    std::string rewritten = files.WindowsPath("data/installed-again.json");
    if (!projection::write_journal(rewritten, *journal)) std::abort();
    std::optional<projection::Journal> again = projection::read_journal(rewritten);
    if (!again || projection::journal_text(*again) != projection::journal_text(*journal)) std::abort();
    return 0;
}
