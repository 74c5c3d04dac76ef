#pragma once
// Direct3D 12 as the product sees it: the interface headers of the graphics runtime (Debian's
// directx-headers-dev) with their interface ids and helper structures (d3dx12.h), and this
// machine's DXGI and shader compiler declarations beside them. On Windows the same names come from the system's own headers.
#include <wsl/winadapter.h>

#include <directx/d3d12.h>
#include <directx/d3dx12.h>
#include <dxguids/dxguids.h>

#include "platform/gpu/d3dcompiler.h"
#include "platform/gpu/dxgi.h"
