#pragma once
// The file calls report their writes and flushes here, for the power cuts of file_faults.h.
// Internal to the Windows layer; both are cheap while no test tracks writes.
namespace Win {

// Before bytes are written through the host descriptor.
void NoteUnflushedWrite(int descriptor);
// After the descriptor's file was flushed to the disk.
void NoteFlush(int descriptor);

}  // namespace Win
