/*
 * Writes text behind its length; an oversized text fails before anything is appended, leaving
 * earlier bytes intact.
 */
#include "plugin/core/wire/byte_writer.h"

#include <limits>

namespace Vantorel::Wire {

void ByteWriter::PutWireString(std::string_view text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) {
        ok_ = false;
        return;
    }
    PutU32(static_cast<uint32_t>(text.size()));
    PutText(text);
}

}  // namespace Vantorel::Wire
