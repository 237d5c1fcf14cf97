#pragma once
#include <cstdint>

#include "platform/recursive_lock.h"

#if defined(__GNUC__)
#define SHARED_STRING_PRINTF_LIKE(formatIndex, firstValue) \
  __attribute__((format(printf, formatIndex, firstValue)))
#else
#define SHARED_STRING_PRINTF_LIKE(formatIndex, firstValue)
#endif

// The buffer behind one or more SharedString instances. It is only ever
// written while count is 1.
struct StringRep {
  int32_t count;     // instances pointing here
  char* text;        // zero-terminated, capacity bytes
  uint32_t capacity; // terminator included
};

// The program's string: zero-terminated bytes of the ANSI code page (UTF-8 on
// Linux) in a reference-counted buffer that copies share until one of them
// changes (copy on write). Copying and returning by value cost no text copy.
//
// Each instance has a re-entrant lock of its own, taken by the operations
// that change it. The lock guards this instance's fields only; the count of a
// shared buffer is a plain integer, so one SharedString family belongs to one
// thread (the program has only one).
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
  // Upper-cases by the code page's case mapping; a shared buffer is left to
  // the other holders.
  void ToUpper();
  // printf-style, formatted in a buffer of kFormatLimit + 1 bytes. Output
  // longer than kFormatLimit bytes is refused, never cut: a cut path names
  // another file. On refusal (or an encoding error) the string is left empty
  // and the answer is false. Texts of any length are built by appending.
  static constexpr uint32_t kFormatLimit = 2047;
  [[nodiscard]] bool Format(const char* format, ...) SHARED_STRING_PRINTF_LIKE(2, 3);

  // Splits source at its last path separator (read as characters of the code
  // page): folder gets what is in front of it, name what follows; the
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
