/*
 * Gives the no-signature verdict for every path, without opening the file.
 */
#include "platform/win/trust.h"

namespace Win {

TRUST_STATUS VerifyFileSignature(std::string_view) { return TRUST_E_NOSIGNATURE; }

}  // namespace Win
