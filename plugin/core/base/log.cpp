/*
 * Turns printf-style calls into finished lines and hands each line to one shared sink, or to
 * stderr while that sink is empty. The four level functions come from one macro and pass through
 * WriteFormatted to Write, the single place that chooses where a line goes.
 */
#include "plugin/core/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Vantorel::Log {
namespace {

// Built on first use, so a static initialiser in another source file can already log.
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}

const char* LevelName(Level level) {
    switch (level) {
        case Level::Trace: return "trace";
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "?";
}

std::string Format(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves `args` for
    // the writing pass.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) return {};
    std::string text(static_cast<size_t>(size), '\0');
    // The extra byte is the closing zero, which falls on the string's own terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void WriteFormatted(Level level, const char* format, va_list args) {
    Write(level, Format(format, args));
}

}  // namespace

void SetSink(Sink sink) { CurrentSink() = std::move(sink); }

void Write(Level level, std::string_view line) {
    if (const Sink& sink = CurrentSink()) {
        sink(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
}

#define VANTOREL_LOG_FUNCTION(name, level)      \
    void name(const char* format, ...) {        \
        va_list args;                           \
        va_start(args, format);                 \
        WriteFormatted(level, format, args);    \
        va_end(args);                           \
    }

VANTOREL_LOG_FUNCTION(Trace, Level::Trace)
VANTOREL_LOG_FUNCTION(Info, Level::Info)
VANTOREL_LOG_FUNCTION(Warning, Level::Warning)
VANTOREL_LOG_FUNCTION(Error, Level::Error)

#undef VANTOREL_LOG_FUNCTION

}  // namespace Vantorel::Log
