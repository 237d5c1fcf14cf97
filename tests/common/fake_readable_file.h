#pragma once
#include <cstdint>
#include <string>

#include "platform/file_system.h"

// Bytes in memory read as a file, with a stretch that the "disk" fails to
// read: any read that touches [failFrom, failTo) fails with failMessage and
// delivers nothing. Counts its reads, so a test can tell that nothing was
// read after a failure.
class FakeReadableFile : public ReadableFile {
 public:
  struct Fault {
    uint64_t failFrom = UINT64_MAX;
    uint64_t failTo = UINT64_MAX;
    std::string failMessage = "Input/output error";
  };

  FakeReadableFile(std::string bytes, Fault fault, int* reads = nullptr)
      : bytes_(std::move(bytes)), fault_(std::move(fault)), reads_(reads) {}

  bool Read(void* bytes, size_t length, size_t* count, std::string* message) override;
  bool Seek(uint64_t offset) override;
  uint64_t Size() override { return bytes_.size(); }

 private:
  std::string bytes_;
  Fault fault_;
  int* reads_;
  uint64_t position_ = 0;
};
