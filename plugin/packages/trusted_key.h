#pragma once
// The package signing key the plug-in trusts. It is a build setting (VANTOREL_PACKAGE_KEY, hex),
// so a release is built against the production key without a change to the code.
#include "plugin/packages/bytes.h"

namespace Vantorel::Packages {

PublicKey BuiltInTrustedKey();

}  // namespace Vantorel::Packages
