#pragma once
// The recorded form of a command list, and how the GPU timeline carries it out. Commands name
// their resources directly; the queue pins them from submission until the list has run, and
// checks each resource's state as the command runs.
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/gpu/d3d12.h"

namespace Gpu {

class Resource;

struct BarrierCommand {
    Resource* resource;
    D3D12_RESOURCE_STATES before;
    D3D12_RESOURCE_STATES after;
};

// A box of a texture to or from a buffer laid out by a placed footprint.
struct TextureBufferCopy {
    Resource* texture;
    Resource* buffer;
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
    D3D12_BOX box;  // in the source's coordinates
    UINT x, y;      // where the box lands in the destination
};
struct UploadCommand : TextureBufferCopy {};    // buffer -> texture
struct ReadbackCommand : TextureBufferCopy {};  // texture -> buffer

struct ClearCommand {
    Resource* target;
    DXGI_FORMAT view;
    float color[4];
};

// The overlay pipeline's one draw: a full-screen triangle that samples `texture` at points and
// blends it over the target (ONE, INV_SRC_ALPHA), in scRGB when mode is 1.
struct DrawCommand {
    Resource* target;
    DXGI_FORMAT targetView;
    Resource* texture;
    DXGI_FORMAT textureView;
    D3D12_VIEWPORT viewport;
    D3D12_RECT scissor;
    uint32_t mode;
};

using Command = std::variant<BarrierCommand, UploadCommand, ReadbackCommand, ClearCommand, DrawCommand>;

// The resources a command touches (one or two).
std::vector<Resource*> ResourcesOf(const Command& command);

// Carries out one command on the GPU timeline; misuse is reported and the command skipped.
void Run(const Command& command);

}  // namespace Gpu
