#pragma once
// Reading a PowerShell command text the way PowerShell reads the parts the product sends: exact
// words, decimal numbers and single-quoted literals. In a single-quoted literal PowerShell
// takes the typographic quotes U+2018 to U+201B as quote characters just like "'": any one of
// them ends the literal, and two in a row stand for one (the second is kept).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Win {

class ScriptReader {
public:
    explicit ScriptReader(std::string_view script) : script_(script) {}

    // Consumes `text` when the script continues with exactly it.
    bool Expect(std::string_view text);

    // A single-quoted literal's value; none (nothing consumed) when none starts here or it is
    // not closed.
    std::optional<std::string> Literal();

    // One or more decimal digits.
    std::optional<uint64_t> Number();

    bool AtEnd() const { return position_ == script_.size(); }

private:
    std::string_view script_;
    size_t position_ = 0;
};

// The number of bytes of the quote character at `at` (1 or 3), 0 when there is none.
size_t QuoteCharacterLength(std::string_view text, size_t at);

}  // namespace Win
