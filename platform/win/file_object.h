#pragma once
// The object behind a file handle of this machine: the host descriptor and the path it was
// opened by. Internal to the Windows layer.
#include <string>
#include <string_view>

#include "platform/win/handle_object.h"

namespace Win {

struct FileObject : HandleObject {
    FileObject(int descriptor, std::string_view path, bool isLink)
        : HandleObject(HandleKind::File), descriptor(descriptor), path(path), isLink(isLink) {}
    int descriptor;
    std::string path;  // as opened, for the change hook
    bool isLink;       // a link opened as itself: nothing is read or written through it
};

}  // namespace Win
