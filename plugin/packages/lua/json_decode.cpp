/*
 * Turns JSON text into Lua values by recursive descent, in one pass with a single read position.
 * Each value reader moves that position past its text and, on success, leaves one value on top of
 * the Lua stack, where the enclosing container picks it up. A failure records a message with the
 * position and unwinds through false returns, leaving half-built values behind; the two entry
 * points then cut the stack back to its starting height. Both use the same value reader, but the
 * argument reader walks the outer array itself and leaves the elements as separate stack values.
 */
#include <charconv>
#include <cstdint>
#include <cmath>

#include "plugin/packages/lua/json.h"

namespace Vantorel::Scripting {
namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is not a hex digit, so the caller can tell it from the digit 0.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lead byte carries the length mark and the top bits, each later byte six more bits: U+20AC
// becomes E2 82 AC. UnicodeEscape turns surrogates away first, and a pair combines to at most
// 0x10FFFF, so four bytes are enough.
void AppendUtf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The decimal exponent of the leading digit of a number's text; tells an overflow from an
// underflow when the float reader reports a value out of range.
long LeadingExponent(std::string_view number) {
    // Expects text that Number has already checked, so there is at least one digit and an exponent
    // mark has digits after it. Leading zeros of the integer part are not counted, because they do
    // not move the leading digit.
    long exponent = 0;
    size_t i = number[0] == '-' ? 1 : 0;
    long integerDigits = 0;
    bool seenNonZero = false;
    long leadingFractionZeros = 0;
    for (; i < number.size() && IsDigit(number[i]); ++i) {
        if (number[i] != '0') seenNonZero = true;
        if (seenNonZero) ++integerDigits;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && IsDigit(number[i]); ++i) {
            if (seenNonZero) continue;
            if (number[i] != '0') {
                seenNonZero = true;
                continue;
            }
            ++leadingFractionZeros;
        }
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        // from_chars accepts a minus but no plus, so a plus is stepped over here.
        const char* first = number.data() + i + 1 + (number[i + 1] == '+');
        const char* last = number.data() + number.size();
        if (std::from_chars(first, last, exponent).ec == std::errc::result_out_of_range) {
            exponent = *first == '-' ? -1'000'000'000L : 1'000'000'000L;
        }
    }
    // With an integer digit, 1e400 gives 400 + 1 - 1 = 400. Without one, 0.001 has two zeros after
    // the point and gives 0 - 2 - 1 = -3.
    return integerDigits > 0 ? exponent + integerDigits - 1 : exponent - leadingFractionZeros - 1;
}

struct Decoder {
    lua_State* L;
    std::string_view text;
    size_t pos = 0;
    std::string error;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return text[pos]; }

    void SkipWhitespace() {
        while (!AtEnd() && IsWhitespace(Peek())) ++pos;
    }

    // Only the first failure is kept; the callers unwind without reading further.
    bool Fail(const char* message) {
        if (error.empty()) error = std::string(message) + " at byte " + std::to_string(pos);
        return false;
    }

    // substr stops at the end of the text, so a word cut short compares unequal. It throws if pos
    // is past the end, so pos must stay at or below text.size().
    bool StartsWith(std::string_view word) const { return text.substr(pos, word.size()) == word; }

    // Pushes exactly one value on success, null included; the containers rely on that for their
    // stack offsets.
    bool Value(int depth) {
        SkipWhitespace();
        if (AtEnd()) return Fail("unexpected end of text");
        // An open object keeps its table and the pending key on the stack while a member is read,
        // so room is reserved at each level. lua_checkstack reports failure by its result instead
        // of raising, which keeps bad text from causing a Lua error here.
        if (depth >= kJsonMaxDepth || !lua_checkstack(L, 4)) return Fail("the text is nested too deep");
        switch (Peek()) {
            case '{': return Object(depth);
            case '[': return Array(depth);
            case '"': return String();
            default: break;
        }
        // A prefix match is enough: in "nullx" the word is taken and the x is then refused by
        // whoever reads on, at byte 4.
        if (StartsWith("true")) return Literal(4, [this] { lua_pushboolean(L, 1); });
        if (StartsWith("false")) return Literal(5, [this] { lua_pushboolean(L, 0); });
        if (StartsWith("null")) return Literal(4, [this] { lua_pushnil(L); });
        return Number();
    }

    template <typename Push>
    bool Literal(size_t length, Push push) {
        pos += length;
        push();
        return true;
    }

    bool Array(int depth) {
        ++pos;
        lua_createtable(L, 0, 0);
        SkipWhitespace();
        // The empty array is handled before the loop, so a closing bracket after a comma is not
        // accepted: "[1,]" fails in Value at byte 3.
        if (!AtEnd() && Peek() == ']') {
            ++pos;
            return true;
        }
        for (lua_Integer index = 1;; ++index) {
            if (!Value(depth + 1)) return false;
            // Storing nil leaves a hole but the index still advances, so [null, 2] puts 2 at index
            // 2.
            lua_rawseti(L, -2, index);
            SkipWhitespace();
            if (AtEnd()) return Fail("a comma or a closing bracket is expected");
            const char next = text[pos++];
            if (next == ']') return true;
            // Stepping back makes the reported offset that of the unexpected character itself:
            // byte 3 for "[1 2]".
            if (next != ',') return --pos, Fail("a comma or a closing bracket is expected");
        }
    }

    bool Object(int depth) {
        ++pos;
        lua_createtable(L, 0, 0);
        SkipWhitespace();
        if (!AtEnd() && Peek() == '}') {
            ++pos;
            return true;
        }
        for (;;) {
            SkipWhitespace();
            if (AtEnd() || Peek() != '"') return Fail("a key is expected");
            if (!String()) return false;
            SkipWhitespace();
            if (AtEnd() || Peek() != ':') return Fail("a colon is expected");
            ++pos;
            if (!Value(depth + 1)) return false;
            if (lua_isnil(L, -1)) {
                // A null member is dropped with its key and the table is left alone, so {"a": 1,
                // "a": null} keeps 1. With two values that are not null, the later one wins.
                lua_pop(L, 2);
            } else {
                lua_rawset(L, -3);
            }
            SkipWhitespace();
            if (AtEnd()) return Fail("a comma or a closing bracket is expected");
            const char next = text[pos++];
            if (next == '}') return true;
            if (next != ',') return --pos, Fail("a comma or a closing bracket is expected");
        }
    }

    // Moves pos only after all four digits are good, so both errors point at the first digit of
    // the escape.
    bool ReadHex4(uint32_t& out) {
        if (text.size() - pos < 4) return Fail("a short unicode escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(text[pos + static_cast<size_t>(i)]);
            if (digit < 0) return Fail("a bad unicode escape");
            out = out * 16 + static_cast<uint32_t>(digit);
        }
        pos += 4;
        return true;
    }

    // After the 'u' of an escape: one code point, a surrogate pair taken whole.
    bool UnicodeEscape(std::string& out) {
        uint32_t code = 0;
        if (!ReadHex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return Fail("a lone surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (!StartsWith("\\u")) return Fail("a lone surrogate");
            pos += 2;
            uint32_t low = 0;
            if (!ReadHex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone surrogate");
            // Each half gives ten bits: D83D and DE00 yield 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(code, out);
        return true;
    }

    bool Escape(std::string& out) {
        if (AtEnd()) return Fail("a string is not closed");
        const char c = text[pos++];
        switch (c) {
            case '"':
            case '/':
            case '\\': out.push_back(c); return true;
            case 'b': out.push_back('\b'); return true;
            case 'f': out.push_back('\f'); return true;
            case 'n': out.push_back('\n'); return true;
            case 'r': out.push_back('\r'); return true;
            case 't': out.push_back('\t'); return true;
            case 'u': return UnicodeEscape(out);
            default: return --pos, Fail("a bad escape");
        }
    }

    // Text between escapes is copied as whole runs; `run` marks the first byte not yet copied.
    // Bytes of 128 and above pass through unchecked, so the result need not be UTF-8.
    bool String() {
        ++pos;
        std::string decoded;
        size_t run = pos;
        for (;;) {
            if (AtEnd()) return Fail("a string is not closed");
            // Without the unsigned cast, such bytes would be negative where char is signed and be
            // refused as control characters.
            const auto byte = static_cast<unsigned char>(Peek());
            if (byte == '"') break;
            if (byte < 32) return Fail("a control character inside a string");
            if (byte != '\\') {
                ++pos;
                continue;
            }
            decoded.append(text.substr(run, pos - run));
            ++pos;
            if (!Escape(decoded)) return false;
            run = pos;
        }
        decoded.append(text.substr(run, pos - run));
        ++pos;
        lua_pushlstring(L, decoded.data(), decoded.size());
        return true;
    }

    // Checks the JSON grammar before any conversion, since from_chars by itself takes forms that
    // JSON lacks, such as 01 or inf.
    bool Number() {
        const size_t start = pos;
        if (!AtEnd() && Peek() == '-') ++pos;
        const size_t digits = pos;
        while (!AtEnd() && IsDigit(Peek())) ++pos;
        // Also the end of the line for text that starts no value at all, such as a stray bracket,
        // which is why the message speaks of a value and the offset goes back to the start.
        if (pos == digits || (text[digits] == '0' && pos - digits > 1)) {
            pos = start;
            return Fail("a value is expected");
        }
        bool whole = true;
        if (!AtEnd() && Peek() == '.') {
            whole = false;
            ++pos;
            if (!Digits()) return Fail("a bad number");
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            whole = false;
            ++pos;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos;
            if (!Digits()) return Fail("a bad number");
        }
        const std::string_view number = text.substr(start, pos - start);
        // A fraction or exponent makes a float even when the value is whole, as in 2.0. An integer
        // too big for 64 bits falls through to a float: 9223372036854775808 becomes 2^63.
        if (whole && PushInteger(number)) return true;
        return PushFloat(number);
    }

    bool Digits() {
        const size_t first = pos;
        while (!AtEnd() && IsDigit(Peek())) ++pos;
        return pos > first;
    }

    bool PushInteger(std::string_view number) {
        long long value = 0;
        auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        if (result.ec != std::errc()) return false;
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        return true;
    }

    bool PushFloat(std::string_view number) {
        double value = 0;
        auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        if (result.ec == std::errc::result_out_of_range) {
            // An out-of-range result covers both ends: 1e400 is refused, while 1e-400 becomes a
            // zero that keeps its sign.
            if (LeadingExponent(number) > 0) return Fail("a number is out of range");
            value = number[0] == '-' ? -0.0 : 0.0;
        }
        if (std::isinf(value)) return Fail("a number is out of range");
        lua_pushnumber(L, value);
        return true;
    }
};

}  // namespace

bool JsonDecodeValue(lua_State* L, std::string_view text, std::string& error) {
    const int top = lua_gettop(L);
    Decoder decoder{L, text};
    bool ok = decoder.Value(0);
    if (ok) {
        decoder.SkipWhitespace();
        if (!decoder.AtEnd()) ok = decoder.Fail("unexpected text after the value");
    }
    if (ok) return true;
    // Drops the partly filled tables and keys that the failed readers left behind.
    lua_settop(L, top);
    error = decoder.error;
    return false;
}

int DecodeArgumentArray(lua_State* L, std::string_view text, int most, std::string& error) {
    const int top = lua_gettop(L);
    Decoder decoder{L, text};
    auto fail = [&](const char* message) {
        // Fail keeps an earlier message, so a problem found inside an element wins over the one
        // passed here.
        decoder.Fail(message);
        lua_settop(L, top);
        error = decoder.error.empty() ? "the text is not an array" : decoder.error;
        return -1;
    };
    decoder.SkipWhitespace();
    if (decoder.AtEnd() || decoder.Peek() != '[') return fail("the text is not an array");
    ++decoder.pos;
    decoder.SkipWhitespace();
    int count = 0;
    if (!decoder.AtEnd() && decoder.Peek() == ']') {
        ++decoder.pos;
    } else {
        for (;;) {
            // The outer array counts as depth 0, so its elements start at 1 as they would in
            // JsonDecodeValue. A null takes a stack slot as nil and is counted.
            if (!decoder.Value(1)) return fail("the text is not an array");
            ++count;
            decoder.SkipWhitespace();
            if (decoder.AtEnd()) return fail("a comma or a closing bracket is expected");
            const char next = decoder.Peek();
            if (next == ']') {
                ++decoder.pos;
                break;
            }
            if (next != ',') return fail("a comma or a closing bracket is expected");
            // Checked at the comma, before the next element is read: with `most` at 16, the comma
            // after the sixteenth value ends the call.
            if (count >= most) {
                // Set directly so that this message carries no byte offset.
                decoder.error = "too many arguments";
                return fail("too many arguments");
            }
            ++decoder.pos;
        }
    }
    decoder.SkipWhitespace();
    if (!decoder.AtEnd()) return fail("unexpected text after the value");
    return count;
}

}  // namespace Vantorel::Scripting
