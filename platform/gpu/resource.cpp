/*
 * Makes buffers and textures backed by zeroed memory, and works out how a texture is laid out when
 * copied through a buffer. CreateCommittedResource checks shape, heap type and initial state
 * before it constructs anything, and the constructor relies on those checks when it sizes the
 * storage. Upload and read-back buffers expose that storage directly through Map; textures live on
 * the default heap and cannot be mapped.
 */
#include "platform/gpu/resource.h"

#include "platform/gpu/control.h"
#include "platform/gpu/formats.h"

namespace Gpu {
namespace {

// Rounds up to a multiple: with alignment 256, 400 becomes 512 and 512 stays 512. The alignment
// must not be zero.
UINT64 AlignUp(UINT64 value, UINT64 alignment) { return (value + alignment - 1) / alignment * alignment; }

bool SimpleTexture(const D3D12_RESOURCE_DESC& desc) {
    // One mip, slice and sample mean that row size times height is the whole storage. A format for
    // which TexelBytes gives 0 is refused, and so is a mip count of 0, D3D12's request for a full
    // chain.
    return desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D && desc.Width > 0 && desc.Height > 0 &&
           desc.DepthOrArraySize == 1 && desc.MipLevels == 1 && desc.SampleDesc.Count == 1 &&
           TexelBytes(desc.Format) > 0;
}

bool SimpleBuffer(const D3D12_RESOURCE_DESC& desc) {
    return desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER && desc.Width > 0 && desc.Height == 1 &&
           desc.Layout == D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
}

// Upload heaps live in GENERIC_READ and read-back heaps in COPY_DEST for their whole life.
bool FitsHeap(D3D12_HEAP_TYPE heap, const D3D12_RESOURCE_DESC& desc, D3D12_RESOURCE_STATES state) {
    // A default heap takes any initial state. The other two take buffers only, and custom heaps
    // are refused.
    switch (heap) {
        case D3D12_HEAP_TYPE_DEFAULT: return true;
        case D3D12_HEAP_TYPE_UPLOAD: return SimpleBuffer(desc) && state == D3D12_RESOURCE_STATE_GENERIC_READ;
        case D3D12_HEAP_TYPE_READBACK: return SimpleBuffer(desc) && state == D3D12_RESOURCE_STATE_COPY_DEST;
        default: return false;
    }
}

}  // namespace

Resource::Resource(ID3D12Device* device, D3D12_HEAP_TYPE heap, const D3D12_RESOURCE_DESC& desc,
                   D3D12_RESOURCE_STATES initialState)
    : DeviceChild(device), gpuState(initialState), heap_(heap), desc_(desc) {
    // Has to precede the sizing below, since RowBytes multiplies by it; buffers keep the value 1.
    if (!IsBuffer()) texelBytes_ = TexelBytes(desc.Format);
    // A 1280x720 texture of 4-byte texels gets 5120 × 720 = 3,686,400 bytes. The widening to
    // size_t keeps the product out of 32-bit arithmetic, and the zero fill is what the content box
    // relies on.
    bytes_.assign(IsBuffer() ? desc.Width : static_cast<size_t>(RowBytes()) * desc.Height, 0);
}

HRESULT Resource::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(ID3D12Resource), &__uuidof(ID3D12Pageable), &__uuidof(ID3D12DeviceChild),
                        &__uuidof(ID3D12Object)},
                       out);
}

HRESULT Resource::Map(UINT subresource, const D3D12_RANGE*, void** data) {
    // Buffers and textures alike have only subresource 0.
    if (subresource != 0 || heap_ == D3D12_HEAP_TYPE_DEFAULT) return E_INVALIDARG;
    // This is the storage itself, not a copy, and it is not resized after construction, so the
    // pointer holds for the resource's lifetime.
    if (data) *data = bytes_.data();
    return S_OK;
}

// Nothing needs writing back, because writes through the mapped pointer have already reached the
// storage.
void Resource::Unmap(UINT, const D3D12_RANGE*) {}

HRESULT Resource::GetHeapProperties(D3D12_HEAP_PROPERTIES* properties, D3D12_HEAP_FLAGS* flags) {
    if (properties) *properties = {heap_, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
    if (flags) *flags = D3D12_HEAP_FLAG_NONE;
    return S_OK;
}

std::string Resource::Describe() const {
    if (!IsBuffer()) {
        return "texture " + std::to_string(Width()) + "x" + std::to_string(Height()) + " format " +
               std::to_string(static_cast<int>(Format()));
    }
    const char* heap = heap_ == D3D12_HEAP_TYPE_UPLOAD ? "upload" : heap_ == D3D12_HEAP_TYPE_READBACK ? "read-back" : "default";
    return std::string(heap) + " buffer " + std::to_string(bytes_.size()) + " bytes";
}

void Resource::ReleasedWhilePinned() {
    ReportFault(Describe() + " released while submitted work still uses it");
}

HRESULT CreateCommittedResource(ID3D12Device* device, const D3D12_HEAP_PROPERTIES* heap,
                                const D3D12_RESOURCE_DESC* desc, D3D12_RESOURCE_STATES initialState,
                                REFIID riid, void** out) {
    if (!heap || !desc) return E_INVALIDARG;
    if (!SimpleTexture(*desc) && !SimpleBuffer(*desc)) return E_INVALIDARG;
    if (!FitsHeap(heap->Type, *desc, initialState)) return E_INVALIDARG;
    auto* resource = new Resource(device, heap->Type, *desc, initialState);
    // A null output pointer makes this a pure check of the arguments, answered with S_FALSE.
    HRESULT hr = out ? resource->QueryInterface(riid, out) : S_FALSE;
    // Drops the creating reference, which leaves the caller's as the owner or destroys the
    // resource if none was handed out.
    resource->Release();
    return hr;
}

void CopyableFootprints(const D3D12_RESOURCE_DESC& desc, UINT64 baseOffset,
                        D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layout, UINT* rows, UINT64* rowBytes,
                        UINT64* totalBytes) {
    bool buffer = desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER;
    // From here on width counts bytes, while the footprint below takes its width from desc in
    // texels.
    UINT64 width = buffer ? desc.Width : desc.Width * TexelBytes(desc.Format);
    UINT height = buffer ? 1 : desc.Height;
    UINT64 pitch = AlignUp(width, D3D12_TEXTURE_DATA_PITCH_ALIGNMENT);
    if (layout) {
        layout->Offset = baseOffset;
        layout->Footprint = {buffer ? DXGI_FORMAT_UNKNOWN : desc.Format, static_cast<UINT>(desc.Width), height, 1,
                             static_cast<UINT>(buffer ? width : pitch)};
    }
    if (rows) *rows = height;
    if (rowBytes) *rowBytes = width;
    // The last row carries no padding: 100x3 texels of 4 bytes have 400-byte rows at a pitch of
    // 512, so the total is 512 × 2 + 400 = 1424. The base offset is not included, and a texture's
    // height must be at least 1.
    if (totalBytes) *totalBytes = (buffer ? 0 : pitch * (height - 1)) + width;
}

}  // namespace Gpu
