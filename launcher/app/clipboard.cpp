/*
 * Copies a text to the clipboard in a fixed order: open with retries, widen to UTF-16, hand over a
 * global memory block, close. The block belongs to this code until the clipboard accepts it, so
 * each failure before that frees it.
 */
#include "launcher/app/clipboard.h"

#include <cstring>
#include <string>

#include "platform/win/clipboard.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace util {
namespace {

bool open_clipboard() {
    for (int attempt = 1; attempt <= kClipboardOpenAttempts; ++attempt) {
        if (Win::OpenClipboard(nullptr)) {
            return true;
        }
        // No sleep follows the last try, so six tries wait 25 ms at most between them.
        if (attempt < kClipboardOpenAttempts) {
            Win::Sleep(kClipboardRetryMs);
        }
    }
    return false;
}

// Hands the units over with their terminating zero; false when the clipboard did not take them.
bool place_units(const std::u16string& units) {
    // The clipboard takes moveable memory. The extra unit is the terminator: three units need 8
    // bytes.
    Win::HGLOBAL memory = Win::GlobalAlloc(Win::GMEM_MOVEABLE | Win::GMEM_ZEROINIT, (units.size() + 1) * sizeof(char16_t));
    if (memory == nullptr) {
        return false;
    }
    void* locked = Win::GlobalLock(memory);
    if (locked == nullptr) {
        Win::GlobalFree(memory);
        return false;
    }
    std::memcpy(locked, units.c_str(), (units.size() + 1) * sizeof(char16_t));
    Win::GlobalUnlock(memory);
    Win::EmptyClipboard();  // a failure here leaves older formats beside the text; harmless
    if (Win::SetClipboardData(Win::CF_UNICODETEXT, memory) == nullptr) {
        Win::GlobalFree(memory);
        return false;
    }
    // The system owns the block from here on, so it must not be freed.
    return true;
}

}  // namespace

Status copy_text_to_clipboard(std::string_view text) {
    if (!open_clipboard()) {
        return Failure{std::string(kClipboardBusy)};
    }
    std::u16string units = Win::Widen(text);
    // A text that is not empty but widens to nothing has failed to convert; it is reported instead
    // of being placed as an empty text.
    bool placed = (text.empty() || !units.empty()) && place_units(units);
    // Closed on both outcomes before returning, or other programs would stay locked out.
    Win::CloseClipboard();
    if (!placed) {
        return Failure{std::string(kClipboardNotPlaced)};
    }
    return {};
}

}  // namespace util
