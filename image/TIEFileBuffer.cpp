/*
 * Provides the mapped store for large bitmaps, either as anonymous private memory or as a
 * temporary file. The file is created, unlinked, reserved on disk and mapped shared. AllocateFile
 * always releases the previous mapping first. The move operations hand the mapping over and leave
 * the source empty, so only one object ever unmaps it.
 */
#include "image/TIEFileBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace murolux {

TIEFileBuffer::TIEFileBuffer(TIEFileBuffer&& other) noexcept
    : fData(std::exchange(other.fData, nullptr)),
      fSize(std::exchange(other.fSize, 0)),
      fFileName(std::move(other.fFileName)) {}

TIEFileBuffer& TIEFileBuffer::operator=(TIEFileBuffer&& other) noexcept {
  if (this != &other) {
    // The current mapping is released before the other's is taken; otherwise it would leak.
    DeAllocate();
    fData = std::exchange(other.fData, nullptr);
    fSize = std::exchange(other.fSize, 0);
    fFileName = std::move(other.fFileName);
  }
  return *this;
}

namespace {
std::string TempFolder(const std::string& folder) {
  if (!folder.empty()) return folder;
  const char* env = std::getenv("TMPDIR");
  if (env && *env) return env;
  return "/tmp";
}
}  // namespace

bool TIEFileBuffer::AllocateFile(int64_t InSize, const std::string& Descriptor, bool UseDisk,
                                 const std::string& folder) {
  DeAllocate();
  // A zero or negative size is refused before mmap, which cannot map zero bytes.
  if (InSize <= 0) return false;
  const size_t size = size_t(InSize);
  if (!UseDisk) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    fData = static_cast<uint8_t*>(p);
    fSize = InSize;
    return true;
  }
  std::string path = TempFolder(folder);
  // TempFolder never returns an empty string, so back() is defined here.
  if (path.back() != '/') path += '/';
  path += Descriptor + "-XXXXXX.tmp";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  // mkstemps creates the file exclusively, so no other process can slip one in.
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return false;
  // The name is removed at once; the open descriptor and then the mapping keep the blocks alive.
  unlink(name.data());
  // Reserve the blocks now: a full disk must fail here, not as a fault on first write.
  void* p = MAP_FAILED;
  if (posix_fallocate(fd, 0, off_t(InSize)) == 0)
    p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping holds its own reference to the file, so the descriptor can be closed even on
  // success.
  close(fd);
  if (p == MAP_FAILED) return false;
  fData = static_cast<uint8_t*>(p);
  fSize = InSize;
  fFileName = name.data();
  return true;
}

void TIEFileBuffer::DeAllocate() {
  // munmap is given the same length that was mapped.
  if (fData) munmap(fData, size_t(fSize));
  fData = nullptr;
  fSize = 0;
  fFileName.clear();
}

}  // namespace murolux
