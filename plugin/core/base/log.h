#pragma once
// The plug-in's log. Every line goes to one sink: the loader's logger once Main has stored the
// loader interface, stderr before that. Tests install a recording sink.
#include <functional>
#include <string_view>

namespace Vantorel::Log {

enum class Level { Trace, Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view line)>;

// Replaces the sink; an empty function restores the stderr sink. Not for use while other
// threads log: the plug-in sets it once at load, tests set it before they start threads.
void SetSink(Sink sink);

void Write(Level level, std::string_view line);

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Vantorel::Log
