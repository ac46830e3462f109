/*
 * Writes a file through a temporary file. Open uses mkostemp to create a hidden, uniquely named
 * file beside the target, then wraps its descriptor in a buffered TFdBuf and an ostream. Commit
 * flushes, gives the file the target's mode, fsyncs, closes and renames it over the target.
 * Discard closes and unlinks the temporary file; the destructor and a failed Commit both run it.
 * The first failure's strerror text is kept in fError.
 */
#include "io/TIEAtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace murolux {

// An output buffer over a file descriptor; a failed write sets the stream's badbit.
class TIEAtomicFile::TFdBuf : public std::streambuf {
 public:
  // The 64 KiB put area reaches the file only on overflow, sync or a seek.
  explicit TFdBuf(int fd) : fFd(fd), fBuffer(1 << 16) { setp(fBuffer.data(), fBuffer.data() + fBuffer.size()); }
  int ErrorNumber() const { return fErrno; }

 protected:
  // Called when the buffer is full: empty it, then store ch as the first byte of the fresh buffer.
  int_type overflow(int_type ch) override {
    if (!FlushBuffer()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return FlushBuffer() ? 0 : -1; }
  // Writers that fill in a header after the data (TIFF) go back and forth.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    // Buffered bytes are written first so that they land at the old position. A seek that does not
    // ask for output fails.
    if ((which & std::ios_base::out) == 0 || !FlushBuffer()) return pos_type(off_type(-1));
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fFd, off_t(off), whence);
    return at < 0 ? pos_type(off_type(-1)) : pos_type(off_type(at));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  // write may take fewer bytes than asked or be interrupted, so it loops. EINTR is retried; any
  // other errno is kept for Commit.
  bool FlushBuffer() {
    const char* p = pbase();
    while (p < pptr()) {
      ssize_t n = ::write(fFd, p, size_t(pptr() - p));
      if (n < 0) {
        if (errno == EINTR) continue;
        fErrno = errno;
        return false;
      }
      p += n;
    }
    setp(fBuffer.data(), fBuffer.data() + fBuffer.size());
    return true;
  }

  int fFd;
  std::vector<char> fBuffer;
  int fErrno = 0;
};

namespace {

// "a/b.png" gives "a", "/b.png" gives "/", and "b.png" gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t sep = path.find_last_of('/');
  if (sep == std::string::npos) return ".";
  if (sep == 0) return "/";
  return path.substr(0, sep);
}

std::string BaseNameOf(const std::string& path) {
  size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// The mode a newly created file would get, or the existing target's own.
mode_t ModeFor(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  // The umask can only be read by setting it, so it is set to 0 and then put back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TIEAtomicFile::TIEAtomicFile() = default;
TIEAtomicFile::~TIEAtomicFile() { Discard(); }

bool TIEAtomicFile::Open(const std::string& target) {
  Discard();
  fError.clear();
  fTarget = target;
  struct stat st {};
  // A directory target is refused before any temporary file is made.
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    fError = "Is a directory";
    return false;
  }
  // "/tmp/x.png" becomes "/tmp/.x.png.XXXXXX". Staying in the same folder keeps the final rename
  // on one file system.
  std::string pattern = DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
  // mkostemp rewrites the six X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fFd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fFd < 0) {
    fError = std::strerror(errno);
    return false;
  }
  fTempName = name.data();
  fBuf = std::make_unique<TFdBuf>(fFd);
  fStream = std::make_unique<std::ostream>(fBuf.get());
  return true;
}

bool TIEAtomicFile::Commit() {
  // When Open failed, its own message is kept.
  if (fFd < 0) {
    if (fError.empty()) fError = "no file is open";
    return false;
  }
  int err = 0;
  fStream->flush();
  // A failed flush leaves the stream bad. EIO stands in when TFdBuf recorded no errno.
  if (!fStream->good()) err = fBuf->ErrorNumber() != 0 ? fBuf->ErrorNumber() : EIO;
  if (err == 0 && ::fchmod(fFd, ModeFor(fTarget)) != 0) err = errno;
  if (err == 0 && ::fsync(fFd) != 0) err = errno;
  // The descriptor is closed even after an earlier error, but only the first error is kept.
  if (::close(fFd) != 0 && err == 0) err = errno;
  fFd = -1;
  // rename swaps in the complete file in one step, so readers never see a partial target.
  if (err == 0 && std::rename(fTempName.c_str(), fTarget.c_str()) != 0) err = errno;
  if (err != 0) {
    fError = std::strerror(err);
    Discard();
    return false;
  }
  // Clearing the name stops the destructor's Discard from unlinking a path that is now the target.
  fTempName.clear();
  fStream.reset();
  fBuf.reset();
  return true;
}

void TIEAtomicFile::Discard() {
  fStream.reset();
  fBuf.reset();
  if (fFd >= 0) {
    ::close(fFd);
    fFd = -1;
  }
  if (!fTempName.empty()) {
    ::unlink(fTempName.c_str());
    fTempName.clear();
  }
}

}  // namespace murolux
