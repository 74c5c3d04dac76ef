/*
 * Implements the client end of a named pipe over a Unix stream socket. A path is first reduced to
 * the pipe's bare name, the name is joined to the socket folder, and a successful connect yields a
 * PipeObject whose handle the read and write calls turn back into a descriptor. Each of the open,
 * read and write calls sets the last error on success as well as on failure, translating errno
 * into the Windows codes that pipe users test for.
 */
#include "platform/win/named_pipes.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/ascii.h"
#include "platform/win/handle_object.h"

namespace Win {
namespace {

// Owns the connected socket: destroying the object closes the descriptor, so nothing else may
// close it.
struct PipeObject : HandleObject {
    explicit PipeObject(int descriptor) : HandleObject(HandleKind::Pipe), descriptor(descriptor) {}
    ~PipeObject() override { close(descriptor); }
    int descriptor;
};

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

std::filesystem::path SocketFolder() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (const char* folder = std::getenv(variable); folder != nullptr && *folder != '\0') return folder;
    }
    std::error_code ignored;
    return std::filesystem::temp_directory_path(ignored);
}

bool ValidName(std::string_view name) {
    // The length 3 is given because the set ends in a NUL, at which a plain literal would be cut
    // off. Refusing separators and the dot names keeps the socket directly inside the socket
    // folder.
    return !name.empty() && name.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos &&
           name != "." && name != "..";
}

}  // namespace

std::optional<std::string_view> PipeNameOf(std::string_view path) {
    for (std::string_view prefix : {"\\\\?\\pipe\\", "\\\\.\\pipe\\"}) {
        // The size must exceed the prefix, so a path that is the prefix and nothing more names no
        // pipe.
        if (path.size() > prefix.size() && EqualIgnoringAsciiCase(path.substr(0, prefix.size()), prefix)) {
            return path.substr(prefix.size());
        }
    }
    return std::nullopt;
}

HANDLE OpenNamedPipeClient(std::string_view name, uint32_t creationDisposition) {
    if (creationDisposition != OPEN_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (SocketFolder() / std::string(name)).string();
    // A path that just fills sun_path is refused as well, since the copy below needs one more byte
    // for the closing NUL.
    if (!ValidName(name) || socketPath.size() >= sizeof address.sun_path) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Kept before close, which may overwrite errno.
        int error = errno;
        close(descriptor);
        // A socket file that nobody listens on is a pipe that does not exist.
        bool missing = error == ENOENT || error == ECONNREFUSED || error == ENOTDIR;
        SetLastError(missing ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return new PipeObject(descriptor);
}

bool ReadPipe(HANDLE pipe, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
    if (bytesRead != nullptr) *bytesRead = 0;
    auto* object = ObjectOf<PipeObject>(pipe, HandleKind::Pipe);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    ssize_t count;
    do {
        // A signal can interrupt the call before any byte has arrived; that is no failure of the
        // pipe, so the read starts again.
        count = ::recv(object->descriptor, buffer, bytesToRead, 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0 && errno != ECONNRESET) return Fail(ErrorFromErrno(errno));
    // recv returns 0 once the other end has closed, but 0 is no sign of that when no bytes were
    // asked for. A reset connection, let through by the line above, is reported as a broken pipe
    // too.
    if (count <= 0 && bytesToRead > 0) return Fail(ERROR_BROKEN_PIPE);
    if (bytesRead != nullptr) *bytesRead = static_cast<uint32_t>(count);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool WritePipe(HANDLE pipe, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    auto* object = ObjectOf<PipeObject>(pipe, HandleKind::Pipe);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    ssize_t count;
    do {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default
        // ends the process, instead of returning EPIPE.
        count = ::send(object->descriptor, buffer, bytesToWrite, MSG_NOSIGNAL);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return Fail(errno == EPIPE || errno == ECONNRESET ? ERROR_NO_DATA : ErrorFromErrno(errno));
    if (bytesWritten != nullptr) *bytesWritten = static_cast<uint32_t>(count);
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace Win
