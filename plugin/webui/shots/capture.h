#pragma once
// The screenshot capture on the render thread: inside the overlay's Present detour, the back
// buffer about to be presented is copied into a read-back buffer on the game's own queue when a
// shot is due; a writer thread waits for the copy, scales, encodes and writes the file.
#include "platform/gpu/d3d12.h"

namespace Shots {

// The game's ExecuteCommandLists as the detour displaced it (null: the queue's own method).
using ExecuteCommandListsFn = void (*)(ID3D12CommandQueue* queue, UINT count,
                                       ID3D12CommandList* const* lists);

// At most one capture every 500 ms, only while no copy is in flight, and only when a request
// waits or the series is due.
void Capture(ID3D12Device* device, ID3D12CommandQueue* queue, ID3D12Resource* backBuffer,
             ExecuteCommandListsFn execute);

// "--vantorel-shot-overlay=0": shots are taken before the overlay draws (the page left out).
bool LeavesOverlayOut();

// At unload, once no frame draws: the writer writes the shot it was handed and ends, so that no
// thread runs the plug-in's code after it is gone. A later capture starts it again.
void StopWriter();

}  // namespace Shots
