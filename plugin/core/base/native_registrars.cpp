// Load-time initialiser: the plug-in's classes and global functions join the registrar lists
// before the loader calls Main. Nothing refers to this file; the plug-in links every part whole.
#include "plugin/core/session/native_classes.h"

namespace {

const bool appended = (Vantorel::AppendNativeRegistrars(), true);

}  // namespace
