#pragma once
// The browser's picture in main memory: 32-bit BGRA, premultiplied, rows top to bottom without
// gaps, and the box of what changed since the overlay last took it. The pixel store always
// holds exactly width × height × 4 bytes; the dirty box always lies inside the frame.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/browser/cef_types.h"

namespace WebUI {

struct SharedFrame {
    std::mutex mutex;
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    bool dirty = false;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

SharedFrame& GetSharedFrame();

// Under the frame's mutex: a new size, all transparent and all dirty.
void ResizeFrame(SharedFrame& frame, uint32_t width, uint32_t height);

// Under the frame's mutex: copies each dirty rectangle of a paint (clipped to the frame) from a
// buffer of the frame's layout and grows the dirty box. A paint of another size is dropped.
void CopyPaint(SharedFrame& frame, const RectList& dirty, const void* buffer, int width, int height);

}  // namespace WebUI
