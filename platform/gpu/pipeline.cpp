/*
 * Turns shader source and root signature descriptions into short tagged texts held in blobs, and
 * later reads those texts back to decide whether a pipeline description is the overlay's.
 * D3DCompile and D3D12SerializeRootSignature write the texts, while ShaderName and
 * RootSignatureLayout strip the tags again. CreateOverlayPipeline then compares the results with
 * fixed strings, so a change to how a text is written must be matched in the strings it is
 * compared with.
 */
#include "platform/gpu/pipeline.h"

#include <cctype>
#include <cstring>

#include "platform/gpu/formats.h"

namespace Gpu {
namespace {

// Both tags must stay char arrays: the readers cut them off by `sizeof` minus one for the
// terminating zero, which a pointer would break.
constexpr char kShaderTag[] = "cpu-shader:";
constexpr char kRootTag[] = "cpu-root-signature:";

// The overlay's root signature as RootSignatureLayout writes it: an SRV table at t0 and one
// root constant at b0 for the pixel stage, and a point-filtered, clamped sampler at s0.
constexpr char kOverlayLayout[] = "table(0:1:0:0:0)@5;const(0:0:1)@5;sampler(0:3:3:3:0:0)@5";

std::string Number(long long value) { return std::to_string(value); }

// Writes every field that must match as a number, in a fixed order. A table with one SRV range of
// one descriptor at t0, space 0, offset 0, visible to the pixel stage, becomes
// "table(0:1:0:0:0)@5".
std::string ParameterLayout(const D3D12_ROOT_PARAMETER& p) {
    std::string text;
    if (p.ParameterType == D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
        text = "table(";
        for (UINT i = 0; i < p.DescriptorTable.NumDescriptorRanges; ++i) {
            const D3D12_DESCRIPTOR_RANGE& r = p.DescriptorTable.pDescriptorRanges[i];
            if (i) text += ",";
            text += Number(r.RangeType) + ":" + Number(r.NumDescriptors) + ":" + Number(r.BaseShaderRegister) + ":" +
                    Number(r.RegisterSpace) + ":" + Number(r.OffsetInDescriptorsFromTableStart);
        }
        text += ")";
    } else if (p.ParameterType == D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS) {
        text = "const(" + Number(p.Constants.ShaderRegister) + ":" + Number(p.Constants.RegisterSpace) + ":" +
               Number(p.Constants.Num32BitValues) + ")";
    } else {
        // Root descriptors get a form that does not occur in kOverlayLayout, so a signature
        // holding one cannot pass as the overlay's.
        text = "view(" + Number(p.ParameterType) + ":" + Number(p.Descriptor.ShaderRegister) + ")";
    }
    return text + "@" + Number(p.ShaderVisibility);
}

// Only filter, address modes, register, space and visibility enter the text; other sampler fields,
// such as the LOD bias, have no influence on the match.
std::string SamplerLayout(const D3D12_STATIC_SAMPLER_DESC& s) {
    return "sampler(" + Number(s.Filter) + ":" + Number(s.AddressU) + ":" + Number(s.AddressV) + ":" +
           Number(s.AddressW) + ":" + Number(s.ShaderRegister) + ":" + Number(s.RegisterSpace) + ")@" +
           Number(s.ShaderVisibility);
}

// Gives "webui:ps" for the bytes "cpu-shader:webui:ps", and an empty name for an absent stage or
// for bytes without the tag. The null check comes first because Text builds a string straight from
// the pointer.
std::string ShaderName(const D3D12_SHADER_BYTECODE& code) {
    if (!code.pShaderBytecode) return {};
    std::string text = Blob::Text(code.pShaderBytecode, code.BytecodeLength);
    if (text.rfind(kShaderTag, 0) != 0) return {};
    return text.substr(sizeof kShaderTag - 1);
}

// The rasterizer has this one blend equation built in and never reads a blend description, so any
// other state has to be refused here.
bool OverlayBlend(const D3D12_RENDER_TARGET_BLEND_DESC& b) {
    return b.BlendEnable && !b.LogicOpEnable && b.SrcBlend == D3D12_BLEND_ONE && b.DestBlend == D3D12_BLEND_INV_SRC_ALPHA &&
           b.BlendOp == D3D12_BLEND_OP_ADD && b.SrcBlendAlpha == D3D12_BLEND_ONE &&
           b.DestBlendAlpha == D3D12_BLEND_INV_SRC_ALPHA && b.BlendOpAlpha == D3D12_BLEND_OP_ADD &&
           b.RenderTargetWriteMask == D3D12_COLOR_WRITE_ENABLE_ALL;
}

// The cast matters: std::isalnum is undefined for negative values, which a plain char can hold for
// non-ASCII source bytes.
bool NamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text has `name` as a whole word followed by an opening parenthesis.
bool DeclaresFunction(const std::string& text, const std::string& name) {
    // For the name "ps", "maps(" fails on the letter before it and "ps2(" on the character after
    // it, while "ps (" passes. After a failed hit the search resumes one character further on, so
    // a later match is still found.
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at > 0 && NamePart(text[at - 1])) continue;
        size_t next = at + name.size();
        while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
        if (next < text.size() && text[next] == '(') return true;
    }
    return false;
}

HRESULT Answer(ID3DBlob** out, std::string bytes) {
    if (out) *out = new Blob(std::move(bytes));
    return S_OK;
}

// The failure code is the same whether or not the caller asked for the message.
HRESULT CompileError(ID3DBlob** errors, const std::string& message) {
    if (errors) *errors = new Blob(message);
    return E_FAIL;
}

}  // namespace

HRESULT Blob::QueryInterface(REFIID riid, void** out) { return AnswerQuery(this, riid, {}, out); }

HRESULT RootSignature::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(ID3D12RootSignature), &__uuidof(ID3D12DeviceChild), &__uuidof(ID3D12Object)}, out);
}

HRESULT PipelineState::QueryInterface(REFIID riid, void** out) {
    return AnswerQuery(this, riid,
                       {&__uuidof(ID3D12PipelineState), &__uuidof(ID3D12Pageable), &__uuidof(ID3D12DeviceChild),
                        &__uuidof(ID3D12Object)},
                       out);
}

// Accepts the tag only at the very start of the bytes. The size is explicit, so the bytes need no
// terminating zero.
std::string RootSignatureLayout(const void* bytes, SIZE_T size) {
    if (!bytes) return {};
    std::string text = Blob::Text(bytes, size);
    if (text.rfind(kRootTag, 0) != 0) return {};
    return text.substr(sizeof kRootTag - 1);
}

HRESULT CreateOverlayPipeline(ID3D12Device* device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& d, REFIID riid,
                              void** out) {
    // The cast is unchecked, so the root signature must be one of this program's own RootSignature
    // objects.
    auto* signature = static_cast<RootSignature*>(d.pRootSignature);
    DXGI_FORMAT target = d.RTVFormats[0];
    // The null test on the signature has to stay ahead of Layout(). Layout and shader names are
    // compared as whole strings, so even a different parameter order is refused.
    bool overlay = signature && signature->Layout() == kOverlayLayout && ShaderName(d.VS) == "webui:vs" &&
                   ShaderName(d.PS) == "webui:ps" && !d.DS.pShaderBytecode && !d.HS.pShaderBytecode &&
                   !d.GS.pShaderBytecode && OverlayBlend(d.BlendState.RenderTarget[0]) && !d.DepthStencilState.DepthEnable &&
                   !d.DepthStencilState.StencilEnable && d.InputLayout.NumElements == 0 &&
                   d.PrimitiveTopologyType == D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE && d.NumRenderTargets == 1 &&
                   ViewFits(target, target) && d.SampleDesc.Count == 1;
    if (!overlay) return E_INVALIDARG;
    auto* pipeline = new PipelineState(device, target);
    // Without an output pointer the description has still been checked, and S_FALSE reports that
    // it would have worked.
    HRESULT hr = out ? pipeline->QueryInterface(riid, out) : S_FALSE;
    // Gives up the creating reference: after a successful query the caller's reference keeps the
    // object alive, otherwise it is destroyed here.
    pipeline->Release();
    return hr;
}

}  // namespace Gpu

using Gpu::Blob;

HRESULT WINAPI D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName, const D3D_SHADER_MACRO*,
                          ID3DInclude*, LPCSTR pEntrypoint, LPCSTR pTarget, UINT, UINT, ID3DBlob** ppCode,
                          ID3DBlob** ppErrorMsgs) {
    // Cleared before any check, so a caller never finds a stale pointer after a failure.
    if (ppCode) *ppCode = nullptr;
    if (ppErrorMsgs) *ppErrorMsgs = nullptr;
    if (!pSrcData || !pEntrypoint || !pTarget) return E_INVALIDARG;
    std::string name = pSourceName ? pSourceName : "";
    std::string entry = pEntrypoint;
    std::string target = pTarget;
    // A null source name has become an empty string by now and is refused here as well.
    if (name != "webui") return Gpu::CompileError(ppErrorMsgs, name + ": only the overlay's shaders compile here");
    // Entry point and target are tested as a pair, so "vs" with "ps_5_0" fails although each is
    // known by itself.
    if (!((entry == "vs" && target == "vs_5_0") || (entry == "ps" && target == "ps_5_0"))) {
        return Gpu::CompileError(ppErrorMsgs, name + ": no shader " + entry + " for target " + target);
    }
    std::string source = Blob::Text(pSrcData, SrcDataSize);
    if (!Gpu::DeclaresFunction(source, entry)) {
        return Gpu::CompileError(ppErrorMsgs, name + ": error X3501: '" + entry + "': entrypoint not found");
    }
    // The blob records which shader was asked for, not its source: "webui" and "vs" give
    // "cpu-shader:webui:vs". Editing a shader's body therefore changes nothing in what gets drawn.
    return Gpu::Answer(ppCode, std::string(Gpu::kShaderTag) + name + ":" + entry);
}

HRESULT WINAPI D3D12SerializeRootSignature(const D3D12_ROOT_SIGNATURE_DESC* pRootSignature,
                                           D3D_ROOT_SIGNATURE_VERSION Version, ID3DBlob** ppBlob,
                                           ID3DBlob** ppErrorBlob) {
    if (ppBlob) *ppBlob = nullptr;
    if (ppErrorBlob) *ppErrorBlob = nullptr;
    // The output blob is required here, whereas D3DCompile accepts a null one and then only checks
    // the source.
    if (!pRootSignature || !ppBlob || Version != D3D_ROOT_SIGNATURE_VERSION_1) return E_INVALIDARG;
    std::string layout;
    for (UINT i = 0; i < pRootSignature->NumParameters; ++i) {
        // The separator goes before each part but the first, and the parts keep the caller's
        // order.
        layout += (layout.empty() ? "" : ";") + Gpu::ParameterLayout(pRootSignature->pParameters[i]);
    }
    for (UINT i = 0; i < pRootSignature->NumStaticSamplers; ++i) {
        // Samplers continue the same string, so the first one also gets a ";" when parameters
        // precede it.
        layout += (layout.empty() ? "" : ";") + Gpu::SamplerLayout(pRootSignature->pStaticSamplers[i]);
    }
    return Gpu::Answer(ppBlob, std::string(Gpu::kRootTag) + layout);
}
