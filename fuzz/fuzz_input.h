#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// Reads a fuzz input from the front: single bytes, and the rest as text.
// Reading past the end gives zeros and empty texts, so that every input,
// however short, is a valid one.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data(data), size(size) {}

  bool Empty() const { return position >= size; }

  uint8_t Byte() { return position < size ? data[position++] : 0; }

  // The next count bytes (fewer at the end).
  std::string Bytes(size_t count) {
    size_t taken = count < size - position ? count : size - position;
    std::string text(reinterpret_cast<const char*>(data + position), taken);
    position += taken;
    return text;
  }

  std::string Rest() { return Bytes(size - position); }

  // Up to the next delimiter, which is consumed; the rest when there is none.
  std::string Until(char delimiter) {
    std::string text;
    while (position < size && data[position] != static_cast<uint8_t>(delimiter)) text += static_cast<char>(data[position++]);
    if (position < size) ++position;
    return text;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};

// The text as a C function sees it: up to its first zero byte.
inline std::string AsCText(const std::string& text) { return std::string(text.c_str()); }

// A copy of the C text in a heap block of exactly its size, so that
// AddressSanitizer sees a read or write just before or after it.
inline std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  std::string c = AsCText(text);
  std::unique_ptr<char[]> copy(new char[c.size() + 1]);
  std::memcpy(copy.get(), c.c_str(), c.size() + 1);
  return copy;
}
