/*
 * Builds swap chains the way an application does, through the DXGI factory, so that tests exercise
 * creation as well as the object.
 */
#pragma once
// Tests: a flip-model swap chain on a queue, for a window the runtime only carries along.
#include <gtest/gtest.h>

#include "platform/gpu/d3d12.h"

#include <wsl/wrladapter.h>

namespace GpuTesting {

// Any non-null value serves as the handle, as no real window stands behind it.
inline Win::HWND FakeWindow() { return reinterpret_cast<Win::HWND>(uintptr_t{0x1000}); }

// The default of two buffers is the least a flip-model swap chain accepts.
inline Microsoft::WRL::ComPtr<IDXGISwapChain3> MakeSwapChain(ID3D12CommandQueue* queue, UINT width, UINT height,
                                                             DXGI_FORMAT format, UINT buffers = 2) {
    Microsoft::WRL::ComPtr<IDXGIFactory4> factory;
    EXPECT_EQ(S_OK, CreateDXGIFactory1(IID_PPV_ARGS(&factory)));
    DXGI_SWAP_CHAIN_DESC1 d = {};
    d.Width = width;
    d.Height = height;
    d.Format = format;
    d.SampleDesc = {1, 0};
    d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    d.BufferCount = buffers;
    d.Scaling = DXGI_SCALING_STRETCH;
    d.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    Microsoft::WRL::ComPtr<IDXGISwapChain1> chain1;
    EXPECT_EQ(S_OK, factory->CreateSwapChainForHwnd(queue, FakeWindow(), &d, nullptr, nullptr, &chain1));
    Microsoft::WRL::ComPtr<IDXGISwapChain3> chain;
    // The factory hands out IDXGISwapChain1, while GetCurrentBackBufferIndex needs version 3.
    EXPECT_EQ(S_OK, chain1.As(&chain));
    return chain;
}

}  // namespace GpuTesting
