/*
 * Keeps the input method contexts in one process-wide list, while each window's record holds a
 * pointer to the context it uses. SetImeComposition fills a context and ImmGetCompositionStringW
 * copies from it, both under the list's mutex. The window functions go through WithWindow instead,
 * and return null or false when it finds no window.
 */
#include "platform/win/ime.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/win/window_record.h"

namespace Win {

struct ImeContextRecord {
    std::u16string composition;
    std::optional<int32_t> caret;
    std::u16string result;
};

namespace {

struct Contexts {
    std::mutex mutex;
    // An HIMC is the address of an element here. A list never moves its elements as it grows, so
    // handles already given out stay valid; a vector would break them.
    std::list<ImeContextRecord> all;  // contexts live as long as the process
};

Contexts& AllContexts() {
    // Never deleted, so a thread still running while the process exits can go on using the mutex.
    static auto* contexts = new Contexts();
    return *contexts;
}

int32_t CopyString(const std::u16string& text, void* buffer, uint32_t bytes) {
    auto size = static_cast<uint32_t>(text.size() * sizeof(char16_t));
    // Clearing the lowest bit keeps the copy to whole UTF-16 units: for "abc" (6 bytes) and a
    // buffer of 5, 4 bytes are copied and 6 is returned.
    if (buffer != nullptr && bytes > 0) std::memcpy(buffer, text.data(), std::min(size, bytes & ~1u));
    return static_cast<int32_t>(size);
}

}  // namespace

HIMC ImmCreateContext() {
    Contexts& contexts = AllContexts();
    std::lock_guard lock(contexts.mutex);
    return &contexts.all.emplace_back();
}

HIMC ImmGetContext(HWND window) {
    return WithWindow(window, HIMC{nullptr}, [](WindowRecord& record) { return record.context; });
}

// Contexts carry no use count, so only the arguments are checked.
bool ImmReleaseContext(HWND window, HIMC context) { return window != nullptr && context != nullptr; }

HIMC ImmAssociateContext(HWND window, HIMC context) {
    return WithWindow(window, HIMC{nullptr}, [&](WindowRecord& record) { return std::exchange(record.context, context); });
}

bool ImmAssociateContextEx(HWND window, HIMC, uint32_t flags) {
    // The context argument is ignored, and a call without IACE_DEFAULT changes nothing.
    if ((flags & IACE_DEFAULT) == 0) return false;
    return WithWindow(window, false, [](WindowRecord& record) {
        record.context = record.defaultContext;
        return true;
    });
}

int32_t ImmGetCompositionStringW(HIMC context, uint32_t index, void* buffer, uint32_t bytes) {
    if (context == nullptr) return IMM_ERROR_NODATA;
    Contexts& contexts = AllContexts();
    std::lock_guard lock(contexts.mutex);
    switch (index) {
        case GCS_COMPSTR: return CopyString(context->composition, buffer, bytes);
        case GCS_RESULTSTR: return CopyString(context->result, buffer, bytes);
        // A caret at 0 is a real position; only an absent one gives IMM_ERROR_NODATA.
        case GCS_CURSORPOS: return context->caret.value_or(IMM_ERROR_NODATA);
        default: return IMM_ERROR_NODATA;
    }
}

void SetImeComposition(HIMC context, std::u16string composition, std::optional<int32_t> caret,
                       std::u16string result) {
    if (context == nullptr) return;
    Contexts& contexts = AllContexts();
    std::lock_guard lock(contexts.mutex);
    // All three change under one lock, so no reader meets a half-made update.
    context->composition = std::move(composition);
    context->caret = caret;
    context->result = std::move(result);
}

}  // namespace Win
