// The one download in progress: manifest, signature, then each file, in consecutive ranges.
#include <algorithm>

#include "plugin/packages/ascii.h"
#include "plugin/packages/cache_path.h"
#include "plugin/packages/digest.h"
#include "plugin/packages/file_read.h"
#include "plugin/packages/package_client.h"
#include "plugin/packages/signature.h"

namespace Vantorel::Packages {

namespace fs = std::filesystem;

namespace {

std::string FileMismatch(const ManifestFile& file) {
  return "file '" + file.path + "' does not match its hash";
}

}  // namespace

// The download stores the package's name and not a pointer, so its state is looked up on each
// call. The result is null without a download and also when packages_ has no entry of that name.
PackageState* PackageClient::CurrentPackage() {
  if (!download_) return nullptr;
  auto it = packages_.find(download_->name);
  return it == packages_.end() ? nullptr : &it->second;
}

void PackageClient::CloseDownload() { download_.reset(); }

// emplace replaces whatever DownloadState was there, so nothing carries over from an earlier
// download. The path limit is checked before the first request, and a folder path that is too long
// ends the download with nothing asked of the server.
void PackageClient::BeginDownload(PackageState& state) {
  DownloadState& d = download_.emplace();
  d.name = state.name;
  d.hash16 = ShortHash(state.manifestHash);
  d.partialFolder = cache_.PartialPath(state.name, d.hash16);
  d.stage = DownloadStage::Manifest;
  d.partNumber = kManifestPart;
  d.partSize = state.manifestSize;
  state.status = PackageStatus::Downloading;
  state.bytesDone = 0;
  if (!FitsCachePathLimit(d.partialFolder, config_.maxCachePathChars)) {
    Reject(state, "the cache directory path is too long", Partial::Keep);
    return;
  }
  Log(LogLevel::Info, "downloading package " + state.name + " version " +
                          std::to_string(state.version) + " (" + std::to_string(state.totalSize) +
                          " bytes)");
  // The list entry was bounded to 1 MiB before this.
  d.manifestBytes.reserve(d.partSize);
  RequestRange();
}

// Asks for the next piece of the current part, from offset up to kMaxRangeBytes or the end of the
// part. With ranges of 65536 bytes, a part of 200000 is asked for at 0, 65536, 131072 and 196608,
// the last time for 3392 bytes.
void PackageClient::RequestRange() {
  DownloadState& d = *download_;
  const PackageState* state = CurrentPackage();
  // Each request gets a new id, and OnChunk and OnRefusal drop answers that carry another one. A
  // late answer to an earlier request for the same range therefore cannot be counted twice.
  d.requestId = ++requestCounter_;
  const auto length =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(d.partSize - d.offset, kMaxRangeBytes));
  d.rangeEnd = d.offset + length;
  d.deadline = now_ + config_.chunkTimeout;
  send_(WriteRangeRequest({d.requestId, state->manifestHash, d.partNumber, d.offset, length}));
}

void PackageClient::OnChunk(ByteView payload) {
  const std::optional<PackageChunk> chunk = ParsePackageChunk(payload);
  if (!chunk || !download_ || chunk->requestId != download_->requestId) return;
  DownloadState& d = *download_;
  PackageState& state = *CurrentPackage();
  if (chunk->part != d.partNumber || chunk->offset != d.offset) {
    Reject(state, "a chunk came out of order", Partial::Keep);
    return;
  }
  const std::size_t length = chunk->data.size();
  // offset never passes rangeEnd, so the subtraction cannot wrap. An empty chunk is refused too,
  // as it would renew the deadline without bringing the part any further.
  if (length == 0 || length > kMaxChunkData || length > d.rangeEnd - d.offset) {
    Reject(state, "a chunk is outside the requested range", Partial::Remove);
    return;
  }
  switch (d.stage) {
    case DownloadStage::Manifest:
      d.manifestBytes.insert(d.manifestBytes.end(), chunk->data.begin(), chunk->data.end());
      break;
    case DownloadStage::Signature:
      d.signatureBytes.insert(d.signatureBytes.end(), chunk->data.begin(), chunk->data.end());
      break;
    case DownloadStage::Files:
      if (!d.partStream.Write(chunk->data)) {
        Reject(state, "cannot write to the cache", Partial::Keep);
        return;
      }
      state.bytesDone += length;
      break;
  }
  d.offset += length;
  d.timeouts = 0;
  d.deadline = now_ + config_.chunkTimeout;
  // The announced size and the end flag must agree: the flag has to come with the chunk that
  // reaches partSize, neither earlier nor not at all. For 3 announced bytes, "abc" without the
  // flag and "ab" with it are both refused.
  if (d.offset == d.partSize) {
    if (chunk->endsPart) {
      OnPartComplete(state);
    } else {
      Reject(state, "a part is longer than announced", Partial::Remove);
    }
    return;
  }
  if (chunk->endsPart) {
    Reject(state, "a part is shorter than announced", Partial::Remove);
    return;
  }
  // A range may take several chunks. The next one is requested once this one is used up, so ranges
  // never overlap.
  if (d.offset == d.rangeEnd) RequestRange();
}

void PackageClient::OnRefusal(ByteView payload) {
  const std::optional<PackageRefusal> refusal = ParsePackageRefusal(payload);
  if (!refusal || !download_ || refusal->requestId != download_->requestId) return;
  Reject(*CurrentPackage(),
         "the server refused the request (code " + std::to_string(refusal->code) + ")",
         Partial::Keep);
}

void PackageClient::OnPartComplete(PackageState& state) {
  switch (download_->stage) {
    case DownloadStage::Manifest: return OnManifestComplete(state);
    case DownloadStage::Signature: return OnSignatureComplete(state);
    case DownloadStage::Files: return OnFileComplete(state);
  }
}

void PackageClient::OnManifestComplete(PackageState& state) {
  DownloadState& d = *download_;
  if (Sha256(d.manifestBytes) != state.manifestHash) {
    Reject(state, "the manifest hash differs from the server list", Partial::Remove);
    return;
  }
  d.stage = DownloadStage::Signature;
  d.partNumber = kSignaturePart;
  d.partSize = kSignatureBytes;
  d.offset = 0;
  RequestRange();
}

void PackageClient::OnSignatureComplete(PackageState& state) {
  DownloadState& d = *download_;
  // Nothing the server sent reaches the disk before the signature holds.
  if (!VerifySignature(config_.trustedKeys, d.manifestBytes, d.signatureBytes)) {
    Reject(state, "the manifest signature does not match", Partial::Remove);
    return;
  }
  Manifest manifest;
  std::string error;
  // Parsing and the version rules come after the signature, so they work on bytes that a
  // configured key has signed.
  if (!ParseManifest(AsText(d.manifestBytes), manifest, error)) {
    Reject(state, "the manifest is invalid: " + error, Partial::Remove);
    return;
  }
  if (auto broken = CheckVersionRules(manifest, state)) {
    Reject(state, *broken, Partial::Remove);
    return;
  }
  RemoveLinksBelow(cache_.Root(), d.partialFolder);
  if (!PackageCache::WriteFileAtomic(d.partialFolder / kManifestFileName, d.manifestBytes) ||
      !PackageCache::WriteFileAtomic(d.partialFolder / kSignatureFileName, d.signatureBytes)) {
    Reject(state, "cannot write to the cache", Partial::Keep);
    return;
  }
  d.manifest = std::make_shared<const Manifest>(std::move(manifest));
  FillReuseMap();
  d.stage = DownloadStage::Files;
  d.fileNumber = 0;
  d.retrying = false;
  ContinueFiles(state);
}

// Maps the hex digest of each file in the listed versions to its path on disk. A version whose
// manifest cannot be read or parsed is passed over, since reuse saves traffic but is not required.
// When two versions hold the same digest, the first one listed stays.
void PackageClient::FillReuseMap() {
  DownloadState& d = *download_;
  // Older versions are not verified here: a copied file is proved against the new manifest.
  for (const fs::path& folder : cache_.ListVersions(d.name, d.hash16)) {
    Bytes bytes;
    Manifest older;
    std::string error;
    if (!ReadFileLimited(folder / kManifestFileName, kMaxManifestBytes, bytes) ||
        !ParseManifest(AsText(bytes), older, error)) {
      continue;
    }
    for (const ManifestFile& file : older.files) {
      d.reuse.try_emplace(ToHex(file.sha256), JoinPath(folder, file.path));
    }
  }
}

void PackageClient::OnFileComplete(PackageState& state) {
  DownloadState& d = *download_;
  const ManifestFile& file = d.manifest->files[d.fileNumber];
  if (!d.partStream.SyncAndClose()) {
    Reject(state, "cannot write to the cache", Partial::Keep);
    return;
  }
  if (PackageCache::FileMatches(d.partPath, file, cancel_)) {
    if (!PublishPart(state)) return;
    ++d.fileNumber;
    d.retrying = false;
    ContinueFiles(state);
    return;
  }
  // A stop can end FileMatches early, so a false result then says nothing about the content and
  // the part file must stay.
  if (Cancelled()) return;
  RemoveTree(d.partPath);
  if (d.retrying) {
    Reject(state, FileMismatch(file), Partial::Remove);
    return;
  }
  Log(LogLevel::Warning, "file '" + file.path + "' of package " + state.name +
                             " does not match its hash, downloading it again");
  d.retrying = true;
  // FetchFile counted the resumed bytes and OnChunk the rest, so the whole file is in bytesDone
  // and is taken out again: 65536 resumed plus 134464 received gives 200000 to subtract. The min
  // keeps the unsigned count from wrapping.
  state.bytesDone -= std::min(file.size, state.bytesDone);
  ContinueFiles(state);
}

// Runs through files that need no server data in one loop and leaves when PrepareFile has sent a
// request; OnFileComplete enters it again. FinishDownload resets download_, so a caller must not
// touch a reference into it after this returns.
void PackageClient::ContinueFiles(PackageState& state) {
  while (download_ && !Cancelled()) {
    DownloadState& d = *download_;
    if (d.fileNumber == d.manifest->files.size()) {
      FinishDownload(state);
      return;
    }
    if (!PrepareFile(state, d.manifest->files[d.fileNumber])) return;
    ++d.fileNumber;
    d.retrying = false;
  }
}

// True when the current file is complete; otherwise its range was requested, or the download
// ended.
bool PackageClient::PrepareFile(PackageState& state, const ManifestFile& file) {
  DownloadState& d = *download_;
  d.finalPath = JoinPath(d.partialFolder, file.path);
  d.partPath = d.finalPath;
  d.partPath += ".part";
  // Links go before folders are created and before anything is written, so that no step below
  // follows one out of the cache.
  RemoveLinksBelow(cache_.Root(), d.finalPath);
  CreateFolders(d.finalPath.parent_path());
  std::error_code error;
  if (fs::exists(fs::symlink_status(d.finalPath, error))) {
    if (PackageCache::FileMatches(d.finalPath, file, cancel_)) {
      state.bytesDone += file.size;
      return true;
    }
    if (Cancelled()) return false;
    RemoveTree(d.finalPath);
  }
  if (file.size == 0) return PrepareEmptyFile(state, file);
  std::uint64_t resumeAt = ResumePoint(file);
  // A part file is preferred to a copy, and a retry uses neither, because either may be the source
  // of the bytes that just failed.
  if (resumeAt == 0 && !d.retrying) {
    auto copy = d.reuse.find(ToHex(file.sha256));
    if (copy != d.reuse.end() && CopyFileDurably(copy->second, d.partPath, cancel_)) {
      resumeAt = file.size;
    }
  }
  if (Cancelled()) return false;
  // Reached by a full copy or by a part file that already had its full length. Both are checked
  // before use, and one that fails is fetched from byte 0.
  if (resumeAt == file.size) {
    if (PackageCache::FileMatches(d.partPath, file, cancel_)) {
      if (!PublishPart(state)) return false;
      state.bytesDone += file.size;
      return true;
    }
    if (Cancelled()) return false;
    RemoveTree(d.partPath);
    resumeAt = 0;
  }
  FetchFile(state, file, resumeAt);
  return false;
}

// An empty file cannot be fetched: RequestRange would ask for 0 bytes, and OnChunk refuses an
// empty chunk. Its digest is compared with that of no bytes instead, and the file is written at
// once.
bool PackageClient::PrepareEmptyFile(PackageState& state, const ManifestFile& file) {
  if (Sha256({}) != file.sha256) {
    Reject(state, FileMismatch(file), Partial::Remove);
    return false;
  }
  if (!PackageCache::WriteFileAtomic(download_->finalPath, {})) {
    Reject(state, "cannot write to the cache", Partial::Keep);
    return false;
  }
  return true;
}

// The length of a usable ".part" file of the current file, 0 when there is none.
std::uint64_t PackageClient::ResumePoint(const ManifestFile& file) {
  DownloadState& d = *download_;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(d.partPath, error);
  if (d.retrying || !fs::exists(status)) {
    if (fs::exists(status)) RemoveTree(d.partPath);
    return 0;
  }
  // symlink_status does not follow links, so a link or folder here is not a regular file and is
  // removed. A part file of 200001 bytes for a file of 200000 is removed as well; one of exactly
  // 200000 is returned and left to PrepareFile to check.
  const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(d.partPath, error) : 0;
  if (!fs::is_regular_file(status) || error || size > file.size) {
    RemoveTree(d.partPath);
    return 0;
  }
  return size;
}

void PackageClient::FetchFile(PackageState& state, const ManifestFile& file,
                              std::uint64_t resumeAt) {
  DownloadState& d = *download_;
  // Truncate clears what a failed attempt may have left, while Append keeps the bytes before
  // resumeAt, where offset then continues.
  const auto mode = resumeAt > 0 ? OutputFile::Mode::Append : OutputFile::Mode::Truncate;
  if (!d.partStream.Open(d.partPath, mode)) {
    Reject(state, "cannot write to the cache", Partial::Keep);
    return;
  }
  if (resumeAt > 0) {
    Log(LogLevel::Info, "resuming file '" + file.path + "' of package " + state.name +
                            " at byte " + std::to_string(resumeAt));
  }
  d.partNumber = static_cast<std::uint16_t>(d.fileNumber);
  d.partSize = file.size;
  d.offset = resumeAt;
  state.bytesDone += resumeAt;
  RequestRange();
}

// Gives the checked ".part" file of the current file its final name; false when the download
// ended.
bool PackageClient::PublishPart(PackageState& state) {
  if (!RenameDurably(download_->partPath, download_->finalPath)) return true;
  Reject(state, "cannot write to the cache", Partial::Keep);
  return false;
}

void PackageClient::FinishDownload(PackageState& state) {
  // Both are copied first because CloseDownload destroys the DownloadState that holds them.
  const std::string hash16 = download_->hash16;
  std::shared_ptr<const Manifest> manifest = download_->manifest;
  CloseDownload();
  std::string error;
  if (!cache_.Install(state.name, hash16, error)) {
    Reject(state, error, Partial::Keep);
    return;
  }
  MakeReady(state, cache_.StoreFolder(state.name, hash16), std::move(manifest), "download");
}

}  // namespace Vantorel::Packages
