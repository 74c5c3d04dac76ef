#pragma once
// Content identity of files: equal size and equal SHA-1, the digest as 40 lower-case
// hexadecimal digits.
#include <memory>
#include <string>
#include <string_view>

#include "launcher/app/result.h"

struct evp_md_ctx_st;

namespace projection {

// The file's SHA-1, read in blocks of 1 MiB; the system's error.
util::Result<std::string> sha1_file(std::string_view path);

// SHA-1 of bytes in memory.
std::string sha1_hex(std::string_view bytes);

// SHA-256 of bytes in memory as 64 lower-case hexadecimal digits; downloads are checked by it.
std::string sha256_hex(std::string_view bytes);

// SHA-256 of bytes that arrive in pieces, such as a download on its way to the disk.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void add(std::string_view piece);
    // The digest of everything added, as sha256_hex gives it; the stream is done afterwards.
    std::string hex();

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

// The file's SHA-256, read in blocks of 1 MiB; the system's error.
util::Result<std::string> sha256_file(std::string_view path);

// True when both exist, neither is a folder (links are followed), the sizes are equal and the
// digests are equal. Any error gives false.
bool same_content(std::string_view a, std::string_view b);

}  // namespace projection
