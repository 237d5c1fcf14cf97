#pragma once
#include <cstdint>

#include "platform/recursive_lock.h"

// The buffer behind one or more SharedString instances. It is only ever
// written while count is 1.
struct StringRep {
  int32_t count;     // instances pointing here
  char* text;        // zero-terminated, capacity bytes
  uint32_t capacity; // terminator included
};

// The program's string: zero-terminated UTF-8 (on every platform) in a
// reference-counted buffer that copies share until one of them changes (copy
// on write). Copying and returning by value cost no text copy.
//
// Each instance has a re-entrant lock of its own, taken by the operations
// that change it. The lock guards this instance's fields only; the count of a
// shared buffer is a plain integer, so strings that share a buffer belong to
// one thread (the checks on other threads use none).
//
// Out of memory raises std::bad_alloc and leaks nothing. A text longer than
// 2^31 - 2 bytes is treated the same way.
class SharedString {
 public:
  enum class LengthMode { Discard, Keep };

  SharedString();
  explicit SharedString(const char* text);  // null gives the empty string
  SharedString(const SharedString& other);
  ~SharedString();
  SharedString& operator=(const SharedString& other) { return Assign(other); }

  const char* Text() const { return rep->text; }  // valid until this string changes
  uint32_t Length() const { return length; }
  uint32_t Capacity() const { return rep->capacity; }
  int32_t ShareCount() const { return rep->count; }

  // Shares the other's buffer; no text is copied.
  SharedString& Assign(const SharedString& other);
  // A null or empty text gives the empty string. Given this string's own
  // Text(), leaves the same text in a private buffer of exactly Length() + 1.
  SharedString& AssignText(const char* text);
  // The first n bytes of text (fewer when text ends sooner). n must end on a
  // whole character.
  void AssignPrefix(uint32_t n, const char* text);
  SharedString& AppendText(const char* text);  // null or empty: nothing at all
  SharedString& AppendString(SharedString other);
  void AppendChar(char c);
  void Clear();
  // Gives the string length n, making a new buffer when the current one is
  // shared, too small, or more than twice too large (see the .cc). Keep keeps
  // as much of the text as fits in n bytes; Discard starts from the empty
  // text. Bytes between the kept text and the terminator at n are zero, for
  // the caller to fill.
  void SetLength(uint32_t n, LengthMode mode);
  // Moves the text into a private buffer of exactly Length() + 1 bytes.
  void Detach();
  // Upper-cases the ASCII letters a-z (every other byte stays, so no
  // character beyond ASCII changes); a shared buffer is left to the other
  // holders.
  void ToUpper();
  // Splits source at its last path separator (a byte-wise search is safe in
  // UTF-8, where no byte of a longer character is a separator): folder gets what is in front of it, name what follows; the
  // separator goes to neither. A separator at the very start leaves it as the
  // folder ("/" or "\"). Without a separator the folder is empty and the name
  // is everything. An empty source assigns nothing.
  static void SplitPath(const SharedString& source, SharedString& folder, SharedString& name);
  static SharedString FolderPart(const SharedString& path);
  static SharedString NamePart(const SharedString& path);

 private:
  void Release();
  bool LiesInBuffer(const char* text) const;

  StringRep* rep;
  RecursiveLock lock;
  uint32_t length;
};
