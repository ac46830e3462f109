#pragma once
// The temporary-file store behind large bitmaps. The whole file is mapped at
// once, so every row handed out stays valid until the store is released.

#include <cstdint>
#include <string>

namespace murolux {

class TIEFileBuffer {
 public:
  TIEFileBuffer() = default;
  TIEFileBuffer(const TIEFileBuffer&) = delete;
  TIEFileBuffer& operator=(const TIEFileBuffer&) = delete;
  TIEFileBuffer(TIEFileBuffer&& other) noexcept;
  TIEFileBuffer& operator=(TIEFileBuffer&& other) noexcept;
  ~TIEFileBuffer() { DeAllocate(); }

  // Creates a zero-filled store of InSize bytes: a temporary file in folder
  // (the system's temporary folder when empty), named Descriptor-XXXXXX.tmp,
  // created exclusively and removed at once so it disappears with the process;
  // with UseDisk false, anonymous memory instead. False on any error.
  bool AllocateFile(int64_t InSize, const std::string& Descriptor, bool UseDisk, const std::string& folder = {});
  void DeAllocate();

  bool IsAllocated() const { return fData != nullptr; }
  uint8_t* Data() const { return fData; }
  int64_t Size() const { return fSize; }
  // The name the file was created under (it no longer exists on disk).
  const std::string& FileName() const { return fFileName; }

 private:
  uint8_t* fData = nullptr;
  int64_t fSize = 0;
  std::string fFileName;
};

}  // namespace murolux
