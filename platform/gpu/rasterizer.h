#pragma once
// The overlay pipeline carried out on the CPU: what its vertex and pixel shaders and its blend
// state mean for each pixel of the target.
#include "platform/gpu/commands.h"
#include "platform/gpu/formats.h"

namespace Gpu {

// Vertex ids 0, 1, 2 make one triangle that covers the viewport with uv 0..1; each pixel centre
// inside viewport and scissor samples the texture at its uv (point filter, clamped), turns the
// sRGB-encoded page into scRGB light (paper white 2.5) when mode is 1, and is blended over the
// target as premultiplied alpha: out = src + dst × (1 − src.a), for colour and alpha alike.
// Only the pixels that sample the texture's content are worked on (elsewhere the blend leaves the
// target as it is), and an 8-bit page drawn texel for pixel over an 8-bit target is blended in
// vector integers with the same results.
void DrawOverlayTriangle(const DrawCommand& draw);

// The pixel shader alone, for one sampled texel.
Color ShadeOverlayTexel(const Color& texel, uint32_t mode);

}  // namespace Gpu
