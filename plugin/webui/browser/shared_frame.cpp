/*
 * Holds the one shared picture and merges the browser's paints into it. ResizeFrame has to set the
 * size first, because CopyPaint accepts only paints that match it; both work under the frame's
 * mutex and widen or reset the box of changes.
 */
#include "plugin/webui/browser/shared_frame.h"

#include <algorithm>
#include <cstring>

namespace WebUI {

SharedFrame& GetSharedFrame() {
    // Never deleted, so a thread still running at process exit finds a valid frame and mutex.
    static auto* frame = new SharedFrame();
    return *frame;
}

void ResizeFrame(SharedFrame& frame, uint32_t width, uint32_t height) {
    std::lock_guard lock(frame.mutex);
    frame.width = width;
    frame.height = height;
    // The cast comes first so that the product is formed in size_t and not in 32 bits.
    frame.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    frame.dirty = true;
    frame.x0 = 0;
    frame.y0 = 0;
    frame.x1 = static_cast<int32_t>(width);
    frame.y1 = static_cast<int32_t>(height);
}

void CopyPaint(SharedFrame& frame, const RectList& dirty, const void* buffer, int width, int height) {
    std::lock_guard lock(frame.mutex);
    // Negative sizes are ruled out before the casts, which would turn -1 into 4294967295.
    if (width < 0 || height < 0 || static_cast<uint32_t>(width) != frame.width ||
        static_cast<uint32_t>(height) != frame.height) {
        return;
    }
    const auto* source = static_cast<const uint8_t*>(buffer);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (const CefRect& rect : dirty) {
        // 64-bit sums: a rectangle near the limits of int must not wrap into the frame.
        int64_t x0 = std::max<int64_t>(rect.x, 0);
        int64_t y0 = std::max<int64_t>(rect.y, 0);
        int64_t x1 = std::min<int64_t>(int64_t{rect.x} + rect.width, width);
        int64_t y1 = std::min<int64_t>(int64_t{rect.y} + rect.height, height);
        // Without this a negative width would become a huge rowBytes.
        if (x1 <= x0 || y1 <= y0) continue;
        const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
        for (int64_t y = y0; y < y1; ++y) {
            size_t offset = static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
            std::memcpy(frame.pixels.data() + offset, source + offset, rowBytes);
        }
        auto box = [](int64_t v) { return static_cast<int32_t>(v); };
        // A clean frame's box is out of date, so it is replaced, not merged.
        if (!frame.dirty) {
            frame.x0 = box(x0);
            frame.y0 = box(y0);
            frame.x1 = box(x1);
            frame.y1 = box(y1);
            frame.dirty = true;
            continue;
        }
        frame.x0 = std::min(frame.x0, box(x0));
        frame.y0 = std::min(frame.y0, box(y0));
        frame.x1 = std::max(frame.x1, box(x1));
        frame.y1 = std::max(frame.y1, box(y1));
    }
}

}  // namespace WebUI
