/*
 * Matches one Lua pattern against one subject by recursive backtracking. MatchAt resets the
 * capture and depth state and enters Match, which walks the pattern item by item in a loop and
 * calls itself, directly or through the expand and capture helpers, where a later failure may need
 * another choice. A failed branch returns null and undoes its capture changes, so captures_ and
 * level_ describe only the path that succeeded. PushCaptures, PushCapture and GetCapture read that
 * state, so they belong after a successful MatchAt and before the next one.
 */
#include "plugin/packages/lua/bounded_pattern.h"
#include "plugin/packages/lua/script_error.h"

#include <cstring>

namespace Vantorel::Scripting {
namespace {

// Nesting of the matcher's own recursion, as in the standard library.
constexpr int kMaxMatchDepth = 200;
constexpr char kEscape = '%';

// Character classes are ASCII, whatever the process locale.
bool IsLower(int c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAlpha(int c) { return IsLower(c) || IsUpper(c); }
bool IsAlnum(int c) { return IsAlpha(c) || IsDigit(c); }
bool IsGraph(int c) { return c > 32 && c < 127; }
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsControl(int c) { return c < 32 || c == 127; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int ToLower(int c) { return IsUpper(c) ? c - 'A' + 'a' : c; }

// c is a byte value from 0 to 255. Bytes above 127 belong to no class, so byte 200 fails 'a' and
// matches the complement 'A'.
bool MatchClass(int c, int classLetter) {
    bool result = false;
    switch (ToLower(classLetter)) {
        case 'a': result = IsAlpha(c); break;
        case 'c': result = IsControl(c); break;
        case 'd': result = IsDigit(c); break;
        case 'g': result = IsGraph(c); break;
        case 'l': result = IsLower(c); break;
        case 'p': result = IsGraph(c) && !IsAlnum(c); break;
        case 's': result = IsSpace(c); break;
        case 'u': result = IsUpper(c); break;
        case 'w': result = IsAlnum(c); break;
        case 'x': result = IsHexDigit(c); break;
        case 'z': result = c == 0; break;  // kept for old scripts, as the standard library does
        default: return classLetter == c;
    }
    return IsUpper(classLetter) ? !result : result;
}

// Plain char may be signed: without the cast, byte 200 could read as -56, which IsControl would
// accept and the range tests in sets would misplace.
int Byte(const char* p) { return static_cast<unsigned char>(*p); }

}  // namespace

PatternMatch::PatternMatch(lua_State* L, StepBudget& budget, const char* subject, size_t subjectLength,
                           const char* pattern, size_t patternLength)
    : L_(L),
      budget_(budget),
      subject_(subject),
      subjectEnd_(subject + subjectLength),
      pattern_(pattern),
      patternEnd_(pattern + patternLength) {}

const char* PatternMatch::MatchAt(const char* start, size_t patternOffset) {
    level_ = 0;
    depthLeft_ = kMaxMatchDepth;
    return Match(start, pattern_ + patternOffset);
}

// Returns the position after one single-character item, where its quantifier would stand: 2 bytes
// on for '%d', past the closing ']' for a set.
const char* PatternMatch::ClassEnd(const char* p) {
    const char c = *p++;
    if (c == kEscape) {
        if (p >= patternEnd_) ScriptError(L_, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c != '[') return p;
    if (p < patternEnd_ && *p == '^') ++p;
    // The first byte of a set is never its end, so "[]]" holds ']'.
    do {
        if (p >= patternEnd_) ScriptError(L_, "malformed pattern (missing ']')");
        // An escaped byte is skipped along with its '%', so the first ']' in '[%]]' does not close
        // the set.
        if (*p++ == kEscape && p < patternEnd_) ++p;
    } while (p >= patternEnd_ || *p != ']');
    return p + 1;
}

bool PatternMatch::MatchBracketClass(int c, const char* p, const char* ec) const {
    bool inSet = true;
    if (p[1] == '^') {
        inSet = false;
        ++p;
    }
    // ec is the closing ']'. A '-' right before it forms no range: in '[a-]' p + 2 equals ec, so
    // 'a' and '-' are compared as plain bytes.
    while (++p < ec) {
        if (*p == kEscape) {
            ++p;
            if (MatchClass(c, Byte(p))) return inSet;
        } else if (p[1] == '-' && p + 2 < ec) {
            p += 2;
            if (Byte(p - 2) <= c && c <= Byte(p)) return inSet;
        } else if (Byte(p) == c) {
            return inSet;
        }
    }
    return !inSet;
}

bool PatternMatch::SingleMatch(const char* s, const char* p, const char* ep) const {
    // No item matches at the subject's end, which is also what stops the counting loop in
    // MaxExpand and the growth in MinExpand.
    if (s >= subjectEnd_) return false;
    const int c = Byte(s);
    switch (*p) {
        case '.': return true;
        case kEscape: return MatchClass(c, Byte(p + 1));
        case '[': return MatchBracketClass(c, p, ep - 1);
        default: return Byte(p) == c;
    }
}

const char* PatternMatch::Match(const char* s, const char* p) {
    // The counter starts at 200, so 200 nested calls pass and the 201st raises the error. Plain
    // items are consumed by the loop below and add no depth, however many there are.
    if (depthLeft_-- == 0) ScriptError(L_, "pattern too complex");
    const char* result = nullptr;
    for (;;) {
        budget_.Step(L_);
        if (p == patternEnd_) {
            result = s;
            break;
        }
        if (*p == '(') {
            const bool position = p + 1 < patternEnd_ && p[1] == ')';
            result = position ? StartCapture(s, p + 2, kPosition) : StartCapture(s, p + 1, kUnfinished);
            break;
        }
        if (*p == ')') {
            result = EndCapture(s, p + 1);
            break;
        }
        // '$' is an anchor only as the last pattern byte; in 'a$b' it falls through to a literal
        // comparison.
        if (*p == '$' && p + 1 == patternEnd_) {
            result = s == subjectEnd_ ? s : nullptr;
            break;
        }
        if (*p == kEscape && p + 1 < patternEnd_) {
            const char next = p[1];
            if (next == 'b') {
                s = MatchBalance(s, p + 2);
                if (!s) break;
                p += 4;
                continue;
            }
            if (next == 'f') {
                p = MatchFrontier(s, p + 2);
                if (!p) break;
                continue;
            }
            if (IsDigit(Byte(p + 1))) {
                s = MatchBackReference(s, Byte(p + 1));
                if (!s) break;
                p += 2;
                continue;
            }
        }
        const char* ep = ClassEnd(p);
        const char quantifier = ep < patternEnd_ ? *ep : '\0';
        if (!SingleMatch(s, p, ep)) {
            if (quantifier == '*' || quantifier == '?' || quantifier == '-') {
                p = ep + 1;  // accepts the empty match
                continue;
            }
            break;
        }
        if (quantifier == '?') {
            if (const char* r = Match(s + 1, ep + 1)) {
                result = r;
                break;
            }
            p = ep + 1;
            continue;
        }
        if (quantifier == '+' || quantifier == '*') {
            // For '+' the one required character has just matched, so expansion begins behind it
            // and may add zero more.
            result = MaxExpand(quantifier == '+' ? s + 1 : s, p, ep);
            break;
        }
        if (quantifier == '-') {
            result = MinExpand(s, p, ep);
            break;
        }
        ++s;
        p = ep;
    }
    ++depthLeft_;
    return result;
}

const char* PatternMatch::MaxExpand(const char* s, const char* p, const char* ep) {
    ptrdiff_t count = 0;
    while (SingleMatch(s + count, p, ep)) {
        budget_.Step(L_);
        ++count;
    }
    // Longest first, giving back one character at a time. Each Match returns before the next
    // starts, so a long run costs one level of depth, not one per character.
    for (; count >= 0; --count) {
        if (const char* r = Match(s + count, ep + 1)) return r;
    }
    return nullptr;
}

const char* PatternMatch::MinExpand(const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* r = Match(s, ep + 1)) return r;
        if (!SingleMatch(s, p, ep)) return nullptr;
        ++s;
    }
}

const char* PatternMatch::StartCapture(const char* s, const char* p, ptrdiff_t what) {
    if (level_ >= kMaxPatternCaptures) ScriptError(L_, "too many captures");
    captures_[level_] = {s, what};
    ++level_;
    const char* r = Match(s, p);
    if (!r) --level_;
    return r;
}

const char* PatternMatch::EndCapture(const char* s, const char* p) {
    const int l = CaptureToClose();
    captures_[l].length = s - captures_[l].init;
    const char* r = Match(s, p);
    // Reopens the capture for the next attempt. With '(a*)ab' on 'aaab' the group first closes
    // with length 3, the rest fails, and it closes again with length 2.
    if (!r) captures_[l].length = kUnfinished;
    return r;
}

int PatternMatch::CaptureToClose() {
    // The innermost open group closes first: in '((a)b)' the first ')' closes index 1 and the
    // second index 0.
    for (int l = level_ - 1; l >= 0; --l) {
        if (captures_[l].length == kUnfinished) return l;
    }
    return ScriptError(L_, "invalid pattern capture");
}

int PatternMatch::CheckCapture(int digit) {
    const int l = digit - '1';
    // '%0' gives l = -1 and is rejected here, as is a group that is still open, whose length is
    // not known yet.
    if (l < 0 || l >= level_ || captures_[l].length == kUnfinished) {
        return ScriptError(L_, "invalid capture index %%%d", l + 1);
    }
    return l;
}

const char* PatternMatch::MatchBalance(const char* s, const char* p) {
    if (p + 1 >= patternEnd_) ScriptError(L_, "malformed pattern (missing arguments to '%%b')");
    if (s >= subjectEnd_ || *s != *p) return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    while (++s < subjectEnd_) {
        budget_.Step(L_);
        // close is tested before open, so with equal delimiters, as in '%b||', the next '|' ends
        // the match instead of nesting.
        if (*s == close) {
            if (--depth == 0) return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

const char* PatternMatch::MatchFrontier(const char* s, const char* p) {
    if (p >= patternEnd_ || *p != '[') ScriptError(L_, "missing '[' after '%%f' in pattern");
    const char* ep = ClassEnd(p);
    // Both ends of the subject count as a zero byte, so '%f[%w]' holds at the start of 'hi': 0 is
    // outside the set and 'h' is inside.
    const int previous = s == subject_ ? '\0' : Byte(s - 1);
    const int current = s < subjectEnd_ ? Byte(s) : '\0';
    if (!MatchBracketClass(previous, p, ep - 1) && MatchBracketClass(current, p, ep - 1)) return ep;
    return nullptr;
}

const char* PatternMatch::MatchBackReference(const char* s, int digit) {
    const int l = CheckCapture(digit);
    // A position capture's length of -2 becomes a huge size_t, so the length test below fails and
    // memcmp is not reached.
    const auto length = static_cast<size_t>(captures_[l].length);
    if (static_cast<size_t>(subjectEnd_ - s) >= length && std::memcmp(captures_[l].init, s, length) == 0) {
        return s + length;
    }
    return nullptr;
}

ptrdiff_t PatternMatch::GetCapture(int i, const char* start, const char* end, const char*& bytes) {
    if (i >= level_) {
        if (i != 0) ScriptError(L_, "invalid capture index %%%d", i + 1);
        bytes = start;
        return end - start;
    }
    const ptrdiff_t length = captures_[i].length;
    bytes = captures_[i].init;
    // A pattern such as '(a' can match with its group still open; the error comes up only when the
    // capture is read.
    if (length == kUnfinished) ScriptError(L_, "unfinished capture");
    // Positions are 1-based: a capture at offset 4 pushes 5. The value is left on the Lua stack
    // for the caller to use.
    if (length == kPosition) lua_pushinteger(L_, captures_[i].init - subject_ + 1);
    return length;
}

void PatternMatch::PushCapture(int i, const char* start, const char* end) {
    const char* bytes = nullptr;
    const ptrdiff_t length = GetCapture(i, start, end, bytes);
    if (length != kPosition) lua_pushlstring(L_, bytes, static_cast<size_t>(length));
}

int PatternMatch::PushCaptures(const char* start, const char* end, bool wholeIfNone) {
    const int count = (level_ == 0 && wholeIfNone) ? 1 : level_;
    luaL_checkstack(L_, count, "too many captures");
    for (int i = 0; i < count; ++i) PushCapture(i, start, end);
    return count;
}

}  // namespace Vantorel::Scripting
