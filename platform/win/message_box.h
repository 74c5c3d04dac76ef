#pragma once
// Message boxes. This machine has no desktop, so a box is recorded, printed to standard error
// ("[message box] caption: text") and answered at once with the scripted answer (IDOK unless a
// test sets another). Texts are UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Win {

inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    uint32_t flags;
};

// Shows (records) a box and returns the answer. Blocks no longer than the recording takes.
int MessageBox(const void* owner, std::string_view text, std::string_view caption, uint32_t flags);

// Every box shown so far in this process, oldest first.
std::vector<MessageBoxRecord> RecordedMessageBoxes();

// The answer that the next boxes give.
void SetMessageBoxAnswer(int answer);

}  // namespace Win
