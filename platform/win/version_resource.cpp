/*
 * Finds a text by scanning raw bytes for the UTF-16 root key and then walking down length-prefixed
 * structures: root, StringFileInfo, the first string table, the text. Offsets count from the start
 * of the candidate block, not of the file. Each structure must end within its parent, so a damaged
 * length ends the walk for that candidate and the scan goes on to the next match.
 */
#include "platform/win/version_resource.h"

#include <algorithm>

#include "platform/win/text.h"

namespace Win {
namespace {

// One structure of the block: a length, a value length, a type, a UTF-16 key, its value and its
// children, each part aligned to four bytes from the start of the block.
struct Node {
    size_t end = 0;
    std::u16string key;
    size_t valueStart = 0;
    size_t valueBytes = 0;
    size_t childrenStart = 0;
};

class BlockReader {
public:
    explicit BlockReader(std::string_view block) : block_(block) {}

    std::optional<uint16_t> Word(size_t at) const {
        if (at + 2 > block_.size()) return std::nullopt;
        return uint16_t(static_cast<unsigned char>(block_[at]) | static_cast<unsigned char>(block_[at + 1]) << 8);
    }

    // Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40.
    static size_t Aligned(size_t at) { return (at + 3) & ~size_t{3}; }

    // The structure at `start`, which must end within `limit`.
    std::optional<Node> Read(size_t start, size_t limit) const {
        std::optional<uint16_t> length = Word(start);
        std::optional<uint16_t> valueLength = Word(start + 2);
        std::optional<uint16_t> type = Word(start + 4);
        // The three words alone take 6 bytes. Refusing a smaller length also guarantees that the
        // loop in Child moves forward.
        if (!length || !valueLength || !type || *length < 6 || start + *length > limit) return std::nullopt;
        Node node;
        node.end = start + *length;
        size_t at = start + 6;
        for (;;) {
            std::optional<uint16_t> unit = Word(at);
            if (!unit || at + 2 > node.end) return std::nullopt;
            at += 2;
            if (*unit == 0) break;
            node.key += char16_t(*unit);
        }
        node.valueStart = Aligned(at);
        // Type 1 counts the value in UTF-16 units, other types in bytes: "2.5" with its zero is 4
        // units, so 8 bytes.
        node.valueBytes = *type == 1 ? size_t{*valueLength} * 2 : *valueLength;
        // When the key ends the structure, alignment can put the value start past the end; without
        // this clamp the subtraction below would wrap around.
        if (node.valueStart > node.end) node.valueStart = node.end;
        node.valueBytes = std::min(node.valueBytes, node.end - node.valueStart);
        node.childrenStart = Aligned(node.valueStart + node.valueBytes);
        return node;
    }

    // The first child of `parent` with the key, or the first child when `key` is empty.
    std::optional<Node> Child(const Node& parent, std::u16string_view key) const {
        for (size_t at = parent.childrenStart; at < parent.end;) {
            std::optional<Node> child = Read(at, parent.end);
            if (!child) return std::nullopt;
            if (key.empty() || child->key == key) return child;
            at = Aligned(child->end);
        }
        return std::nullopt;
    }

    std::string Text(const Node& node) const {
        std::u16string units;
        for (size_t at = node.valueStart; at + 2 <= node.valueStart + node.valueBytes; at += 2) {
            // Word has a value here, because Read kept the value inside the node and the node
            // inside the block.
            uint16_t unit = *Word(at);
            if (unit == 0) break;
            units += char16_t(unit);
        }
        return Narrow(units);
    }

private:
    std::string_view block_;
};

std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

}  // namespace

std::optional<std::string> QueryVersionString(std::string_view fileBytes, std::string_view key) {
    const std::string rootKey = Utf16Bytes(u"VS_VERSION_INFO");
    for (size_t found = fileBytes.find(rootKey); found != std::string_view::npos;
         found = fileBytes.find(rootKey, found + 1)) {
        // The root's three header words precede its key, so a match before offset 6 has no room
        // for them.
        if (found < 6) continue;
        BlockReader reader(fileBytes.substr(found - 6));
        std::optional<Node> root = reader.Read(0, fileBytes.size() - (found - 6));
        // The scan matches only the letters, without a terminator; comparing the whole key rejects
        // a longer key that begins the same way.
        if (!root || root->key != u"VS_VERSION_INFO") continue;
        std::optional<Node> strings = reader.Child(*root, u"StringFileInfo");
        std::optional<Node> table = strings ? reader.Child(*strings, u"") : std::nullopt;
        std::optional<Node> text = table ? reader.Child(*table, Widen(key)) : std::nullopt;
        if (text) return reader.Text(*text);
    }
    return std::nullopt;
}

}  // namespace Win
