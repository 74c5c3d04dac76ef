/*
 * Computes SHA-1 and SHA-256 digests as lower-case hexadecimal text with OpenSSL, for bytes in
 * memory, whole files and data arriving in pieces. Each route follows the same order: new_digest
 * sets up a context, updates feed it, and finish_hex closes it and formats the result.
 * same_content builds on this to compare two files, hashing them only when their sizes already
 * agree.
 */
#include "launcher/game/content.h"

#include <openssl/evp.h>

#include <memory>

#include "launcher/app/files.h"

namespace projection {
namespace {

// 1 << 20 is 1,048,576 bytes, so hashing a large file needs no more memory for its data than one
// block.
constexpr std::size_t kDigestBlockBytes = 1 << 20;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Returns null when the context cannot be allocated or the algorithm cannot be started; callers
// must check before feeding it.
DigestContext new_digest(const EVP_MD* kind) {
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (context && EVP_DigestInit_ex(context.get(), kind, nullptr) != 1) {
        context.reset();
    }
    return context;
}

// Finalises the context, which can then take no more data. Each byte gives two digits, high half
// first: 0xA3 becomes "a3".
std::string finish_hex(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

// A digest that cannot be set up gives an empty string here, whereas the file variant reports a
// failure.
std::string digest_hex(const EVP_MD* kind, std::string_view bytes) {
    DigestContext context = new_digest(kind);
    if (!context) {
        return {};
    }
    EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
    return finish_hex(context.get());
}

// An error while looking up the path counts as not being a plain file.
bool is_plain_file(const util::Result<util::PathInfo>& info) {
    return info && info.value().exists && !info.value().is_dir;
}

util::Result<std::string> file_digest_hex(const EVP_MD* kind, std::string_view path) {
    DigestContext context = new_digest(kind);
    if (!context) {
        return util::Failure{"the digest is not available"};
    }
    util::Status read = util::read_file_in_blocks(path, kDigestBlockBytes, [&](std::string_view block) {
        EVP_DigestUpdate(context.get(), block.data(), block.size());
    });
    // A read that fails part-way discards the partial digest, so a caller never gets the hash of a
    // truncated file.
    if (!read) {
        return util::Failure{read.error()};
    }
    return finish_hex(context.get());
}

}  // namespace

util::Result<std::string> sha1_file(std::string_view path) { return file_digest_hex(EVP_sha1(), path); }

util::Result<std::string> sha256_file(std::string_view path) { return file_digest_hex(EVP_sha256(), path); }

std::string sha1_hex(std::string_view bytes) { return digest_hex(EVP_sha1(), bytes); }

std::string sha256_hex(std::string_view bytes) { return digest_hex(EVP_sha256(), bytes); }

// release() hands the raw context over to the member. If setting it up failed, the member is null:
// add then ignores its input and hex returns an empty string.
Sha256Stream::Sha256Stream() : context_(new_digest(EVP_sha256()).release(), &EVP_MD_CTX_free) {}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::add(std::string_view piece) {
    if (context_) {
        EVP_DigestUpdate(context_.get(), piece.data(), piece.size());
    }
}

std::string Sha256Stream::hex() { return context_ ? finish_hex(context_.get()) : std::string(); }

bool same_content(std::string_view a, std::string_view b) {
    util::Result<util::PathInfo> first = util::path_info(a);
    util::Result<util::PathInfo> second = util::path_info(b);
    // The size check needs no reading, so files of different length are told apart without hashing
    // either.
    if (!is_plain_file(first) || !is_plain_file(second) || first.value().size != second.value().size) {
        return false;
    }
    util::Result<std::string> digest_a = sha1_file(a);
    util::Result<std::string> digest_b = sha1_file(b);
    return digest_a && digest_b && digest_a.value() == digest_b.value();
}

}  // namespace projection
