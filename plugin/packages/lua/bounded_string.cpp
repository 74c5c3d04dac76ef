// string.find, match, gmatch and gsub over the bounded pattern matcher, with the standard
// library's arguments, results and error texts.
#include <cstring>
#include <string_view>

#include "plugin/packages/lua/bounded_library.h"
#include "plugin/packages/lua/bounded_pattern.h"
#include "plugin/packages/lua/script_error.h"

namespace Vantorel::Scripting {
namespace {

constexpr char kEscape = '%';

StepBudget& BudgetOf(lua_State* L) { return *static_cast<StepBudget*>(lua_touserdata(L, lua_upvalueindex(1))); }

// A position relative to the string's start (negative counts from its end), clipped to 1 below.
size_t RelativeStart(lua_Integer position, size_t length) {
    // A position past the end is returned as it is, so the callers compare the result with the
    // subject length themselves.
    if (position > 0) return static_cast<size_t>(position);
    if (position == 0) return 1;
    if (position < -static_cast<lua_Integer>(length)) return 1;
    // Position -3 in a string of 5 bytes gives 5 - 3 + 1 = 3, and -5 gives 1.
    return static_cast<size_t>(static_cast<lua_Integer>(length) + position + 1);
}

bool HasNoSpecials(std::string_view pattern) {
    return pattern.find_first_of(std::string_view("^$*+?.([%-", 10)) == std::string_view::npos;
}

// A plain search that counts its comparisons, so a long needle over a long subject is bounded.
const char* PlainFind(lua_State* L, StepBudget& budget, std::string_view subject, std::string_view needle) {
    // An empty needle is found at once; leaving here also keeps the read of needle[0] below valid.
    if (needle.empty()) return subject.data();
    if (needle.size() > subject.size()) return nullptr;
    const char* last = subject.data() + (subject.size() - needle.size());
    // One step per candidate plus one for each full 64 needle bytes, so a 200-byte needle costs 4
    // steps per comparison.
    const auto cost = static_cast<uint32_t>(1 + needle.size() / 64);
    for (const char* at = subject.data(); at <= last; ++at) {
        // memchr jumps to the next possible first byte, and its length keeps the hit at or before
        // last, so memcmp stays inside the subject.
        at = static_cast<const char*>(std::memchr(at, needle[0], static_cast<size_t>(last - at) + 1));
        if (!at) return nullptr;
        budget.Step(L, cost);
        if (std::memcmp(at, needle.data(), needle.size()) == 0) return at;
    }
    return nullptr;
}

int FindOrMatch(lua_State* L, bool find) {
    size_t subjectLength = 0, patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const size_t init = RelativeStart(luaL_optinteger(L, 3, 1), subjectLength) - 1;
    StepBudget& budget = BudgetOf(L);
    if (init > subjectLength) {
        lua_pushnil(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || HasNoSpecials({pattern, patternLength}))) {
        const char* at = PlainFind(L, budget, {subject + init, subjectLength - init}, {pattern, patternLength});
        if (!at) {
            lua_pushnil(L);
            return 1;
        }
        // Lua positions are 1-based and inclusive: a needle of 3 bytes at offset 4 gives 5 and 7.
        lua_pushinteger(L, at - subject + 1);
        lua_pushinteger(L, static_cast<lua_Integer>(at - subject + patternLength));
        return 2;
    }
    PatternMatch matcher(L, budget, subject, subjectLength, pattern, patternLength);
    const bool anchor = patternLength > 0 && pattern[0] == '^';
    const char* start = subject + init;
    // The subject's end is a valid start too, since an empty match can succeed there: from init 0,
    // 'abc' gets up to 4 attempts. An anchored pattern gets one. The continue below jumps to the
    // loop condition, so start still advances.
    do {
        budget.Step(L);
        const char* end = matcher.MatchAt(start, anchor ? 1 : 0);
        if (!end) continue;
        if (!find) return matcher.PushCaptures(start, end, true);
        lua_pushinteger(L, start - subject + 1);
        lua_pushinteger(L, end - subject);
        return matcher.PushCaptures(nullptr, nullptr, false) + 2;
    } while (start++ < matcher.SubjectEnd() && !anchor);
    lua_pushnil(L);
    return 1;
}

// Where a gmatch iterator goes on from; offsets into the subject, `lastMatch` -1 for none.
struct GmatchState {
    size_t next;
    ptrdiff_t lastMatch;
};

// The upvalues are the budget, the subject, the pattern and the state, in the order BoundedGmatch
// left them. The matcher is rebuilt on each call; only GmatchState carries progress over.
int GmatchStep(lua_State* L) {
    size_t subjectLength = 0, patternLength = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(2), &subjectLength);
    const char* pattern = lua_tolstring(L, lua_upvalueindex(3), &patternLength);
    auto* state = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(4)));
    StepBudget& budget = BudgetOf(L);
    PatternMatch matcher(L, budget, subject, subjectLength, pattern, patternLength);
    for (const char* start = subject + state->next; start <= matcher.SubjectEnd(); ++start) {
        budget.Step(L);
        // Offset 0 gives a leading '^' no anchor meaning here: the matcher compares it as a plain
        // byte.
        const char* end = matcher.MatchAt(start, 0);
        // An empty match where the last one ended is skipped. '%a*' on 'abc' yields 'abc' with end
        // 3; the next call finds an empty match at 3, rejects it and finishes.
        if (!end || end - subject == state->lastMatch) continue;
        state->next = static_cast<size_t>(end - subject);
        state->lastMatch = end - subject;
        return matcher.PushCaptures(start, end, true);
    }
    // One past the end keeps the loop from running again, so further calls also return nothing.
    state->next = subjectLength + 1;
    return 0;
}

void AddReplacementText(PatternMatch& matcher, luaL_Buffer& buffer, const char* start, const char* end) {
    lua_State* L = buffer.L;
    size_t length = 0;
    const char* text = lua_tolstring(L, 3, &length);
    const char* textEnd = text + length;
    for (;;) {
        const char* escape = static_cast<const char*>(std::memchr(text, kEscape, static_cast<size_t>(textEnd - text)));
        if (!escape) break;
        luaL_addlstring(&buffer, text, static_cast<size_t>(escape - text));
        // A '%' as the last byte yields code 0, which ends in the error below rather than in a
        // read past the text.
        const char code = escape + 1 < textEnd ? escape[1] : '\0';
        if (code == kEscape) {
            luaL_addchar(&buffer, kEscape);
        } else if (code == '0') {
            luaL_addlstring(&buffer, start, static_cast<size_t>(end - start));
        } else if (code >= '1' && code <= '9') {
            const char* bytes = nullptr;
            const ptrdiff_t captured = matcher.GetCapture(code - '1', start, end, bytes);
            if (captured == PatternMatch::kPosition) {
                // GetCapture has pushed the position number; luaL_addvalue takes it off the stack
                // and appends it as text.
                luaL_addvalue(&buffer);
            } else {
                luaL_addlstring(&buffer, bytes, static_cast<size_t>(captured));
            }
        } else {
            ScriptError(L, "invalid use of '%c' in replacement string", kEscape);
        }
        text = escape + 2;
    }
    luaL_addlstring(&buffer, text, static_cast<size_t>(textEnd - text));
}

// Adds the replacement of one match; false when the match stays as it was.
bool AddReplacement(PatternMatch& matcher, luaL_Buffer& buffer, const char* start, const char* end, int kind) {
    lua_State* L = buffer.L;
    if (kind == LUA_TSTRING || kind == LUA_TNUMBER) {
        AddReplacementText(matcher, buffer, start, end);
        return true;
    }
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int count = matcher.PushCaptures(start, end, true);
        lua_call(L, count, 1);
    } else {
        matcher.PushCapture(0, start, end);
        lua_gettable(L, 3);
    }
    if (!lua_toboolean(L, -1)) {
        // The buffer may keep its own storage on top of the stack, so the result is popped before
        // the matched text is added.
        lua_pop(L, 1);
        luaL_addlstring(&buffer, start, static_cast<size_t>(end - start));
        return false;
    }
    if (!lua_isstring(L, -1)) ScriptError(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(&buffer);
    return true;
}

}  // namespace

int BoundedFind(lua_State* L) { return FindOrMatch(L, true); }
int BoundedMatch(lua_State* L) { return FindOrMatch(L, false); }

int BoundedGmatch(lua_State* L) {
    size_t subjectLength = 0;
    luaL_checklstring(L, 1, &subjectLength);
    // These checks turn number arguments into strings in place, so the upvalues that GmatchStep
    // reads later are real strings.
    luaL_checkstring(L, 2);
    size_t init = RelativeStart(luaL_optinteger(L, 3, 1), subjectLength) - 1;
    // A start beyond the subject becomes length + 1, which makes the first step's loop end at
    // once.
    if (init > subjectLength) init = subjectLength + 1;
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    // Puts the budget below the subject and the pattern; with the state pushed on top, the four
    // values become upvalues 1 to 4.
    lua_insert(L, 1);
    auto* state = static_cast<GmatchState*>(lua_newuserdatauv(L, sizeof(GmatchState), 0));
    *state = GmatchState{init, -1};
    lua_pushcclosure(L, GmatchStep, 4);
    return 1;
}

int BoundedGsub(lua_State* L) {
    size_t subjectLength = 0, patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const int kind = lua_type(L, 3);
    // The default cannot cut the work short: accepted matches have different end offsets, from 0
    // to n, so a subject of n bytes has at most n + 1.
    const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(subjectLength) + 1);
    luaL_argexpected(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                     "string/function/table");
    StepBudget& budget = BudgetOf(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    const bool anchor = patternLength > 0 && pattern[0] == '^';
    PatternMatch matcher(L, budget, subject, subjectLength, pattern, patternLength);
    const char* source = subject;
    const char* lastMatch = nullptr;
    lua_Integer count = 0;
    bool changed = false;
    while (count < most) {
        budget.Step(L);
        const char* end = matcher.MatchAt(source, anchor ? 1 : 0);
        // Refusing an end equal to the last one keeps empty matches from repeating: 'x*' replaced
        // by '-' in 'abc' gives '-a-b-c-' with count 4, as each refusal before the end copies one
        // byte and moves on.
        if (end && end != lastMatch) {
            ++count;
            changed = AddReplacement(matcher, buffer, source, end, kind) || changed;
            source = lastMatch = end;
        } else if (source < matcher.SubjectEnd()) {
            luaL_addchar(&buffer, *source++);
        } else {
            break;
        }
        if (anchor) break;
    }
    // When no match was replaced, the subject itself is returned and the buffer's text is dropped;
    // count still includes the matches that were kept.
    if (!changed) {
        lua_pushvalue(L, 1);
    } else {
        luaL_addlstring(&buffer, source, static_cast<size_t>(matcher.SubjectEnd() - source));
        luaL_pushresult(&buffer);
    }
    lua_pushinteger(L, count);
    return 2;
}

void OpenBoundedLibraryFunctions(lua_State* L, StepBudget& budget) {
    const luaL_Reg stringFunctions[] = {
        {"find", BoundedFind}, {"match", BoundedMatch}, {"gmatch", BoundedGmatch}, {"gsub", BoundedGsub}};
    // The string and table libraries must already be open, since their entries are replaced in
    // place. The budget is stored as a bare pointer, so it has to outlive every call of these
    // functions.
    lua_getglobal(L, LUA_STRLIBNAME);
    for (const luaL_Reg& f : stringFunctions) {
        lua_pushlightuserdata(L, &budget);
        lua_pushcclosure(L, f.func, 1);
        lua_setfield(L, -2, f.name);
    }
    lua_pop(L, 1);
    lua_getglobal(L, LUA_TABLIBNAME);
    lua_pushlightuserdata(L, &budget);
    lua_pushcclosure(L, BoundedSort, 1);
    lua_setfield(L, -2, "sort");
    lua_pop(L, 1);
}

}  // namespace Vantorel::Scripting
