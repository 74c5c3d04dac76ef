#pragma once
// A committed resource: a buffer or a 2D texture (one mip, one slice, one sample) whose bytes live
// in ordinary memory. Textures are stored with packed rows. The state the GPU timeline has left
// the resource in is kept here and checked by every command that runs on it.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/com_object.h"
#include "platform/gpu/texel_box.h"

namespace Gpu {

class Resource final : public DeviceChild<Resource, ID3D12Resource> {
public:
    Resource(ID3D12Device* device, D3D12_HEAP_TYPE heap, const D3D12_RESOURCE_DESC& desc,
             D3D12_RESOURCE_STATES initialState);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Map(UINT subresource, const D3D12_RANGE* readRange, void** data) override;
    void STDMETHODCALLTYPE Unmap(UINT subresource, const D3D12_RANGE* writtenRange) override;
    D3D12_RESOURCE_DESC STDMETHODCALLTYPE GetDesc() override { return desc_; }
    D3D12_GPU_VIRTUAL_ADDRESS STDMETHODCALLTYPE GetGPUVirtualAddress() override {
        NotInStandIn("GetGPUVirtualAddress");
    }
    HRESULT STDMETHODCALLTYPE WriteToSubresource(UINT, const D3D12_BOX*, const void*, UINT, UINT) override {
        NotInStandIn("WriteToSubresource");
    }
    HRESULT STDMETHODCALLTYPE ReadFromSubresource(void*, UINT, UINT, UINT, const D3D12_BOX*) override {
        NotInStandIn("ReadFromSubresource");
    }
    HRESULT STDMETHODCALLTYPE GetHeapProperties(D3D12_HEAP_PROPERTIES* properties, D3D12_HEAP_FLAGS* flags) override;

    // The stand-in's side.
    bool IsBuffer() const { return desc_.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER; }
    D3D12_HEAP_TYPE Heap() const { return heap_; }
    uint32_t Width() const { return static_cast<uint32_t>(desc_.Width); }
    uint32_t Height() const { return desc_.Height; }
    DXGI_FORMAT Format() const { return desc_.Format; }
    uint32_t TexelSize() const { return texelBytes_; }
    uint32_t RowBytes() const { return Width() * texelBytes_; }
    uint8_t* Bytes() { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }
    // "texture 1280x720 format 87" or "upload buffer 4096 bytes", for fault lines.
    std::string Describe() const;

    // The state on the GPU timeline; read and changed only by the queue that runs work on it.
    D3D12_RESOURCE_STATES gpuState;
    // Of a texture, on the GPU timeline too: where its texels may be other than zero. A texture
    // starts zero and changes only through the queue's copies, clears and draws, which grow it;
    // outside it a draw that samples the texture leaves its target exactly as it was.
    TexelBox content;
    void ContentEverywhere() { content = {0, 0, Width(), Height()}; }

    void ReleasedWhilePinned();

private:
    D3D12_HEAP_TYPE heap_;
    D3D12_RESOURCE_DESC desc_;
    uint32_t texelBytes_ = 1;
    std::vector<uint8_t> bytes_;
};

// The validated form of CreateCommittedResource's arguments; E_INVALIDARG for what the stand-in
// cannot make (other dimensions, formats, several mips or samples, wrong initial states).
HRESULT CreateCommittedResource(ID3D12Device* device, const D3D12_HEAP_PROPERTIES* heap,
                                const D3D12_RESOURCE_DESC* desc, D3D12_RESOURCE_STATES initialState,
                                REFIID riid, void** out);

// GetCopyableFootprints for one texture subresource or a buffer: rows aligned to 256 bytes.
void CopyableFootprints(const D3D12_RESOURCE_DESC& desc, UINT64 baseOffset,
                        D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layout, UINT* rows, UINT64* rowBytes,
                        UINT64* totalBytes);

}  // namespace Gpu
