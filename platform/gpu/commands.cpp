/*
 * Carries out recorded commands one at a time on resources whose contents are plain bytes in
 * memory. Run picks the function for the command's type. Clears, draws and copies first test
 * resource states with InState, copies then test bounds with CopyFits, and bytes are touched only
 * after that. The commands share each resource's gpuState, which barriers move and the others
 * test, so commands must run in recorded order. ResourcesOf lists the pointers a command holds
 * without running it.
 */
#include "platform/gpu/commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gpu/control.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/rasterizer.h"
#include "platform/gpu/resource.h"
#include "platform/gpu/texel_box.h"

namespace Gpu {
namespace {

std::string StateName(D3D12_RESOURCE_STATES state) { return std::to_string(static_cast<unsigned>(state)); }

// Upload heaps are always readable and read-back heaps always writable by copies.
bool InState(Resource* resource, D3D12_RESOURCE_STATES needed, const char* use) {
    if (resource->Heap() == D3D12_HEAP_TYPE_UPLOAD && needed == D3D12_RESOURCE_STATE_COPY_SOURCE) return true;
    if (resource->Heap() == D3D12_HEAP_TYPE_READBACK && needed == D3D12_RESOURCE_STATE_COPY_DEST) return true;
    // States are bit flags, so a resource in 0xC0 (pixel and non-pixel shader resource) meets a
    // need of 0x80. Under the mask alone a need of 0 would pass in any state, hence the second
    // test that gpuState is exactly 0.
    if ((resource->gpuState & needed) == needed && (needed != 0 || resource->gpuState == 0)) return true;
    ReportFault(std::string(use) + " " + resource->Describe() + " in state " + StateName(resource->gpuState) +
                ", needs " + StateName(needed));
    return false;
}

// A wrong `before` is reported but does not stop the transition: the state still becomes `after`,
// so later commands are judged against the state the list declared. A barrier between equal states
// returns early and changes nothing.
void RunBarrier(const BarrierCommand& c) {
    if (c.before == c.after) {
        ReportFault("barrier on " + c.resource->Describe() + " from state " + StateName(c.before) + " to itself");
        return;
    }
    if (c.resource->gpuState != c.before) {
        ReportFault("barrier on " + c.resource->Describe() + " from state " + StateName(c.before) +
                    " but the resource is in state " + StateName(c.resource->gpuState));
    }
    c.resource->gpuState = c.after;
}

// The box fits inside both sides and the footprint inside its buffer.
bool CopyFits(const TextureBufferCopy& c, bool toTexture) {
    const D3D12_SUBRESOURCE_FOOTPRINT& f = c.footprint.Footprint;
    const D3D12_BOX& b = c.box;
    uint32_t texel = c.texture->TexelSize();
    // An empty or inverted box and a footprint of zero height are refused here. The subtractions
    // below would wrap for them, but ok is already false by then and nothing turns it true again.
    bool ok = f.Format == c.texture->Format() && f.RowPitch % D3D12_TEXTURE_DATA_PITCH_ALIGNMENT == 0 &&
              c.footprint.Offset % D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT == 0 && f.RowPitch >= f.Width * texel &&
              b.left < b.right && b.top < b.bottom && b.front == 0 && b.back == 1 && f.Height > 0;
    // The box is in source coordinates and c.x, c.y in destination ones, so the limits swap sides
    // with the direction of the copy.
    uint32_t srcWidth = toTexture ? f.Width : c.texture->Width();
    uint32_t srcHeight = toTexture ? f.Height : c.texture->Height();
    uint32_t dstWidth = toTexture ? c.texture->Width() : f.Width;
    uint32_t dstHeight = toTexture ? c.texture->Height() : f.Height;
    // Held in 64 bits so that c.x + w and c.y + h cannot wrap and slip under the destination's
    // limits.
    uint64_t w = b.right - b.left, h = b.bottom - b.top;
    ok = ok && b.right <= srcWidth && b.bottom <= srcHeight && c.x + w <= dstWidth && c.y + h <= dstHeight;
    // The last row needs only its texels, not a whole pitch: 100 x 50 texels of 4 bytes at pitch
    // 512 and offset 0 end at 512 * 49 + 400 = 25488, not 25600.
    uint64_t end = c.footprint.Offset + uint64_t{f.RowPitch} * (f.Height - 1) + uint64_t{f.Width} * texel;
    ok = ok && end <= c.buffer->Size();
    if (!ok) ReportFault("copy between " + c.texture->Describe() + " and " + c.buffer->Describe() + " out of bounds");
    return ok;
}

// Rows of `rowBytes` from one pitch to another.
void CopyRows(const uint8_t* from, size_t fromPitch, uint8_t* to, size_t toPitch, uint32_t rows, size_t rowBytes) {
    for (uint32_t row = 0; row < rows; ++row) std::memcpy(to + row * toPitch, from + row * fromPitch, rowBytes);
}

// With offset 512, pitch 256 and 4-byte texels, texel (3, 2) lies at 512 + 2 * 256 + 3 * 4 = 1036.
size_t BufferOffset(const TextureBufferCopy& c, uint32_t x, uint32_t y) {
    return c.footprint.Offset + size_t{y} * c.footprint.Footprint.RowPitch + size_t{x} * c.texture->TexelSize();
}

size_t TextureOffset(const TextureBufferCopy& c, uint32_t x, uint32_t y) {
    return size_t{y} * c.texture->RowBytes() + size_t{x} * c.texture->TexelSize();
}

void RunUpload(const UploadCommand& c) {
    // The chain stops at the first failed check, so a refused copy reports one fault and leaves
    // the texture as it was.
    if (!InState(c.texture, D3D12_RESOURCE_STATE_COPY_DEST, "copy into") ||
        !InState(c.buffer, D3D12_RESOURCE_STATE_COPY_SOURCE, "copy from") || !CopyFits(c, true))
        return;
    uint32_t width = c.box.right - c.box.left, height = c.box.bottom - c.box.top;
    uint8_t* landed = c.texture->Bytes() + TextureOffset(c, c.x, c.y);
    CopyRows(c.buffer->Bytes() + BufferOffset(c, c.box.left, c.box.top), c.footprint.Footprint.RowPitch, landed,
             c.texture->RowBytes(), height, size_t{width} * c.texture->TexelSize());
    // Must follow CopyRows, since it scans the bytes now in the texture; c.x and c.y say where in
    // the texture that region begins.
    c.texture->content.Grow(NonZeroBox(landed, c.texture->RowBytes(), width, height, c.texture->TexelSize(), c.x, c.y));
}

void RunReadback(const ReadbackCommand& c) {
    if (!InState(c.texture, D3D12_RESOURCE_STATE_COPY_SOURCE, "copy from") ||
        !InState(c.buffer, D3D12_RESOURCE_STATE_COPY_DEST, "copy into") || !CopyFits(c, false))
        return;
    // The reverse of RunUpload: the box picks texels in the texture, and c.x, c.y the place in the
    // buffer's footprint.
    CopyRows(c.texture->Bytes() + TextureOffset(c, c.box.left, c.box.top), c.texture->RowBytes(),
             c.buffer->Bytes() + BufferOffset(c, c.x, c.y), c.footprint.Footprint.RowPitch, c.box.bottom - c.box.top,
             size_t{c.box.right - c.box.left} * c.texture->TexelSize());
}

void RunClear(const ClearCommand& c) {
    if (!InState(c.target, D3D12_RESOURCE_STATE_RENDER_TARGET, "clear of")) return;
    Color color{c.color[0], c.color[1], c.color[2], c.color[3]};
    uint8_t texel[8];
    StoreTexel(texel, c.view, color);
    // One texel, then the filled part copied onto the rest, doubling: a frame's clear is a few
    // dozen copies instead of one per texel.
    c.target->ContentEverywhere();
    uint32_t size = c.target->TexelSize();
    // Rounded down to whole texels, so the fill never ends in part of one.
    size_t total = c.target->Size() / size * size;
    if (total == 0) return;
    uint8_t* bytes = c.target->Bytes();
    std::memcpy(bytes, texel, size);
    // A copy is never longer than the part already filled, so source and destination do not
    // overlap. For 4-byte texels and 20 bytes in total, filled goes 4, 8, 16, 20.
    for (size_t filled = size; filled < total; filled += std::min(filled, total - filled)) {
        std::memcpy(bytes + filled, bytes, std::min(filled, total - filled));
    }
}

void RunDraw(const DrawCommand& c) {
    if (!InState(c.target, D3D12_RESOURCE_STATE_RENDER_TARGET, "draw into") ||
        !InState(c.texture, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, "sampling of"))
        return;
    c.target->ContentEverywhere();
    DrawOverlayTriangle(c);
}

}  // namespace

// The base-class test covers uploads and readbacks together. A new type in Command needs a branch
// here, or the lambda would end without returning a vector.
std::vector<Resource*> ResourcesOf(const Command& command) {
    return std::visit(
        [](const auto& c) -> std::vector<Resource*> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, BarrierCommand>) return {c.resource};
            if constexpr (std::is_base_of_v<TextureBufferCopy, T>) return {c.texture, c.buffer};
            if constexpr (std::is_same_v<T, ClearCommand>) return {c.target};
            if constexpr (std::is_same_v<T, DrawCommand>) return {c.target, c.texture};
        },
        command);
}

// A command type without a branch here would compile and do nothing.
void Run(const Command& command) {
    std::visit(
        [](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, BarrierCommand>) RunBarrier(c);
            if constexpr (std::is_same_v<T, UploadCommand>) RunUpload(c);
            if constexpr (std::is_same_v<T, ReadbackCommand>) RunReadback(c);
            if constexpr (std::is_same_v<T, ClearCommand>) RunClear(c);
            if constexpr (std::is_same_v<T, DrawCommand>) RunDraw(c);
        },
        command);
}

}  // namespace Gpu
