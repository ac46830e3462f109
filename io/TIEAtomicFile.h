#pragma once
// Writes a file so that readers see either the old file or the complete new
// one: the bytes go to a temporary file created exclusively in the same
// folder, which replaces the target only on Commit. Without a Commit the
// temporary file is removed and the target is never touched.

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace murolux {

class TIEAtomicFile {
 public:
  TIEAtomicFile();
  TIEAtomicFile(const TIEAtomicFile&) = delete;
  TIEAtomicFile& operator=(const TIEAtomicFile&) = delete;
  ~TIEAtomicFile();

  // Creates the temporary file beside target. False with ErrorMessage set on failure.
  bool Open(const std::string& target);
  std::ostream& Stream() { return *fStream; }
  // Flushes, syncs and renames over the target. False with ErrorMessage set on failure.
  bool Commit();
  // Removes the temporary file (also done by the destructor).
  void Discard();

  const std::string& ErrorMessage() const { return fError; }

 private:
  class TFdBuf;
  std::string fTarget;
  std::string fTempName;
  int fFd = -1;
  std::unique_ptr<TFdBuf> fBuf;
  std::unique_ptr<std::ostream> fStream;
  std::string fError;
};

}  // namespace murolux
