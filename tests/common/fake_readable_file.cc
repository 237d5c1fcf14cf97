/*
 * Reads and seeks share one position: a successful read moves it by the bytes delivered, and a
 * failed one leaves it.
 */
#include "common/fake_readable_file.h"

#include <algorithm>
#include <cstring>

bool FakeReadableFile::Read(void* bytes, size_t length, size_t* count, std::string* message) {
  if (reads_ != nullptr) ++*reads_;
  *count = 0;
  const uint64_t end = position_ + length;
  // The range asked for counts, even past the data's end.
  if (length != 0 && position_ < fault_.failTo && end > fault_.failFrom) {
    *message = fault_.failMessage;
    return false;
  }
  if (position_ < bytes_.size()) {
    *count = static_cast<size_t>(std::min<uint64_t>(length, bytes_.size() - position_));
    std::memcpy(bytes, bytes_.data() + position_, *count);
  }
  position_ += *count;
  return true;
}

bool FakeReadableFile::Seek(uint64_t offset) {
  position_ = offset;
  return true;
}
