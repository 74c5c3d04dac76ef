/*
 * Keeps the application's debug output function and detail level in one process-wide object, which
 * the application reaches through SteamNetworkingUtils_LibV4 and the back end through DebugOutput.
 * Both values are atomics, so setting and reading them needs no lock.
 */
#include "platform/net/debug_output.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace Vantorel::Net {
namespace {

class Utils final : public ISteamNetworkingUtils {
public:
    void SetDebugOutputFunction(ESteamNetworkingSocketsDebugOutputType detailLevel,
                                FSteamNetworkingSocketsDebugOutput function) override {
        function_.store(function);
        // Without a function the level falls to None, so that Wants turns lines away before they
        // are formatted.
        level_.store(function == nullptr ? k_ESteamNetworkingSocketsDebugOutputType_None : detailLevel);
    }

    void Output(ESteamNetworkingSocketsDebugOutputType type, const char* text) const {
        // Loaded once, so the pointer tested is the pointer called even if another thread clears
        // it in between.
        FSteamNetworkingSocketsDebugOutput function = function_.load();
        if (function != nullptr && type <= level_.load()) function(type, text);
    }

    bool Wants(ESteamNetworkingSocketsDebugOutputType type) const { return type <= level_.load(); }

private:
    std::atomic<ESteamNetworkingSocketsDebugOutputType> level_{k_ESteamNetworkingSocketsDebugOutputType_None};
    std::atomic<FSteamNetworkingSocketsDebugOutput> function_{nullptr};
};

Utils& TheUtils() {
    static Utils utils;
    return utils;
}

}  // namespace

void DebugOutput(ESteamNetworkingSocketsDebugOutputType type, const char* format, ...) {
    Utils& utils = TheUtils();
    if (!utils.Wants(type)) return;
    // Longer lines are cut to 511 characters and the closing zero.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    utils.Output(type, text);
}

}  // namespace Vantorel::Net

ISteamNetworkingUtils* SteamNetworkingUtils_LibV4() { return &Vantorel::Net::TheUtils(); }
