#pragma once
// The HLSL compiler entry point the overlay compiles its shaders with. The graphics headers
// package has no compiler; on this machine it understands exactly the overlay's shader text.
#include <wsl/winadapter.h>

#include <directx/d3dcommon.h>

inline constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL3 = 1u << 15;

extern "C" HRESULT WINAPI D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName,
                                     const D3D_SHADER_MACRO* pDefines, ID3DInclude* pInclude,
                                     LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT Flags2,
                                     ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs);
