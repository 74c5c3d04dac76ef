/*
 * Computes SHA-256 digests with OpenSSL, from memory in one update or from a file block by block.
 * Both routes start a fresh context, feed it and finish it once, and the context frees itself on
 * every return path. A file is judged by its open handle, so the check and the reads concern the
 * same file even if the path is replaced meanwhile.
 */
#include "plugin/packages/digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "plugin/packages/file_read.h"

namespace Vantorel::Packages {

namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

DigestContext StartSha256() {
  DigestContext context(EVP_MD_CTX_new());
  // A context whose initialisation fails is dropped, so callers need only one test for null.
  if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) context.reset();
  return context;
}

bool FinishSha256(EVP_MD_CTX* context, Sha256Digest& digest) {
  unsigned int length = 0;
  return EVP_DigestFinal_ex(context, digest.data(), &length) == 1 && length == digest.size();
}

}  // namespace

std::optional<Sha256Digest> Sha256(ByteView bytes) {
  DigestContext context = StartSha256();
  Sha256Digest digest{};
  if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      !FinishSha256(context.get(), digest)) {
    return std::nullopt;
  }
  return digest;
}

bool Sha256File(const std::filesystem::path& path, Sha256Digest& digest, std::uint64_t& size,
                std::stop_token cancel) {
  ReadOnlyFile file(path);
  std::uint64_t expected = 0;
  if (!file.IsRegular(expected)) return false;
  DigestContext context = StartSha256();
  if (!context) return false;
  // Small files need no full block; one spare byte lets the first read already see the end.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(
      std::min<std::uint64_t>(expected + 1, kHashBlockBytes)));
  std::uint64_t total = 0;
  while (true) {
    if (cancel.stop_requested()) return false;
    const std::int64_t got = file.Read(buffer.data(), buffer.size());
    if (got < 0) return false;
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) {
      return false;
    }
    total += static_cast<std::uint64_t>(got);
  }
  if (!FinishSha256(context.get(), digest)) return false;
  // The count of bytes hashed, not the length seen at the start, so size and digest describe the
  // same content if the file grows while being read.
  size = total;
  return true;
}

}  // namespace Vantorel::Packages
