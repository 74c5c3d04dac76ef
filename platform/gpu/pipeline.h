#pragma once
// Shaders, root signatures and pipeline states. This machine has no shader compiler and no GPU:
// the compiler knows the overlay's two shaders by their names and entry points, and the one
// pipeline it can build is the overlay's (carried out by the rasterizer). Anything else fails as
// a compile or creation error would.
#include <string>
#include <vector>

#include "platform/gpu/com_object.h"

namespace Gpu {

class Blob final : public ComObject<Blob, ID3D10Blob> {
public:
    explicit Blob(std::string bytes) : bytes_(std::move(bytes)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.data(); }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return bytes_.size(); }

    static std::string Text(const void* data, SIZE_T size) { return {static_cast<const char*>(data), size}; }

private:
    std::string bytes_;
};

class RootSignature final : public DeviceChild<RootSignature, ID3D12RootSignature> {
public:
    RootSignature(ID3D12Device* device, std::string layout) : DeviceChild(device), layout_(std::move(layout)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    const std::string& Layout() const { return layout_; }

private:
    std::string layout_;
};

class PipelineState final : public DeviceChild<PipelineState, ID3D12PipelineState> {
public:
    PipelineState(ID3D12Device* device, DXGI_FORMAT target) : DeviceChild(device), target_(target) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetCachedBlob(ID3DBlob**) override { NotInStandIn("GetCachedBlob"); }
    DXGI_FORMAT RenderTargetFormat() const { return target_; }

private:
    DXGI_FORMAT target_;
};

// The serialized root signature's layout, or empty for bytes that are none.
std::string RootSignatureLayout(const void* bytes, SIZE_T size);

// CreateGraphicsPipelineState: the overlay's pipeline or E_INVALIDARG.
HRESULT CreateOverlayPipeline(ID3D12Device* device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc, REFIID riid,
                              void** out);

}  // namespace Gpu
