#pragma once
// Lua's string patterns, matched by our own matcher that counts its steps against the running
// call's budget, so a backtracking pattern cannot hold the game thread past the time limit.
// Results and error texts follow the standard library's string.find, match, gmatch and gsub.
#include <lua.hpp>

#include <cstddef>

#include "plugin/packages/lua/step_budget.h"

namespace Vantorel::Scripting {

inline constexpr int kMaxPatternCaptures = 32;

class PatternMatch {
public:
    PatternMatch(lua_State* L, StepBudget& budget, const char* subject, size_t subjectLength, const char* pattern,
                 size_t patternLength);

    // Tries to match the pattern from `pattern` (an offset into it, past a leading '^' for
    // example) at the subject position `start`; the end of the match, or null.
    const char* MatchAt(const char* start, size_t patternOffset);

    // Pushes the captures of the last match (the whole match when the pattern has none, or
    // nothing with `wholeIfNone` false); returns how many.
    int PushCaptures(const char* start, const char* end, bool wholeIfNone);
    // Pushes capture i (0-based; i == 0 without captures is the whole match).
    void PushCapture(int i, const char* start, const char* end);
    // The bytes of capture i, or kPosition for a position capture (whose number is then pushed).
    ptrdiff_t GetCapture(int i, const char* start, const char* end, const char*& bytes);
    int CaptureCount() const { return level_; }

    const char* SubjectBegin() const { return subject_; }
    const char* SubjectEnd() const { return subjectEnd_; }

    static constexpr ptrdiff_t kUnfinished = -1;
    static constexpr ptrdiff_t kPosition = -2;

private:
    struct Capture {
        const char* init;
        ptrdiff_t length;
    };

    const char* Match(const char* s, const char* p);
    const char* MatchDefault(const char* s, const char* p);
    const char* MaxExpand(const char* s, const char* p, const char* ep);
    const char* MinExpand(const char* s, const char* p, const char* ep);
    const char* StartCapture(const char* s, const char* p, ptrdiff_t what);
    const char* EndCapture(const char* s, const char* p);
    const char* MatchBalance(const char* s, const char* p);
    const char* MatchBackReference(const char* s, int l);
    // The pattern position after the frontier's set when the frontier holds at s, or null.
    const char* MatchFrontier(const char* s, const char* p);
    const char* ClassEnd(const char* p);
    bool SingleMatch(const char* s, const char* p, const char* ep) const;
    bool MatchBracketClass(int c, const char* p, const char* ec) const;
    int CaptureToClose();
    int CheckCapture(int l);

    lua_State* L_;
    StepBudget& budget_;
    const char* subject_;
    const char* subjectEnd_;
    const char* pattern_;
    const char* patternEnd_;
    int depthLeft_ = 0;
    int level_ = 0;
    Capture captures_[kMaxPatternCaptures];
};

}  // namespace Vantorel::Scripting
