#include "plugin/packages/trusted_key.h"

#include "plugin/packages/ascii.h"

#ifndef VANTOREL_PACKAGE_KEY_HEX
#error "VANTOREL_PACKAGE_KEY_HEX comes from the build setting VANTOREL_PACKAGE_KEY"
#endif

namespace Vantorel::Packages {

PublicKey BuiltInTrustedKey() {
  // The build refuses to configure with a value that is not 64 hex digits.
  static const PublicKey key = *PublicKeyFromHex(VANTOREL_PACKAGE_KEY_HEX);
  return key;
}

}  // namespace Vantorel::Packages
