#include "support/shared_string.h"

#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "platform/path_style.h"
#include "platform/text.h"

// Lengths stay below 2^31 so that the capacity (length + 1, doubled while
// too small) always fits in 32 bits.
static const uint32_t kMaxLength = 0x7FFFFFFEu;

static uint32_t CheckedLength(size_t length) {
  if (length > kMaxLength) throw std::bad_alloc();
  return static_cast<uint32_t>(length);
}

static StringRep* MakeRep(uint32_t capacity) {
  std::unique_ptr<StringRep> rep(new StringRep{1, nullptr, capacity});
  rep->text = new char[capacity];  // on failure the record goes with the unique_ptr
  return rep.release();
}

SharedString::SharedString() : rep(nullptr), length(0) {
  RecursiveLockHolder hold(lock);
  SetLength(0, LengthMode::Discard);
}

SharedString::SharedString(const char* text) : rep(nullptr), length(0) {
  if (text == nullptr) {
    RecursiveLockHolder hold(lock);
    SetLength(0, LengthMode::Discard);
    return;
  }
  uint32_t n = CheckedLength(std::strlen(text));
  SetLength(n, LengthMode::Discard);  // exact fit: capacity n + 1
  std::memcpy(rep->text, text, n);
}

SharedString::SharedString(const SharedString& other) : rep(other.rep), length(other.length) {
  ++rep->count;
}

SharedString::~SharedString() { Release(); }

void SharedString::Release() {
  if (--rep->count == 0) {
    delete[] rep->text;
    delete rep;
  }
  rep = nullptr;
}

bool SharedString::LiesInBuffer(const char* text) const {
  // std::less gives a total order even for pointers into different objects.
  std::less<const char*> before;
  return !before(text, rep->text) && before(text, rep->text + rep->capacity);
}

void SharedString::SetLength(uint32_t n, LengthMode mode) {
  if (n > kMaxLength) throw std::bad_alloc();
  uint32_t needed = n + 1;
  uint32_t kept = mode == LengthMode::Keep && rep != nullptr ? (length < n ? length : n) : 0;

  // A private buffer that fits and is not more than twice too large is reused.
  if (rep != nullptr && rep->count <= 1 && needed <= rep->capacity && needed > rep->capacity / 2) {
    std::memset(rep->text + kept, 0, needed - kept);
    length = n;
    return;
  }

  // Otherwise the new capacity is the old one doubled or halved as often as
  // it takes to be at least needed but not twice that. Growing a text byte by
  // byte thus copies each byte a bounded number of times; a string's first
  // buffer is an exact fit.
  uint32_t capacity = needed;
  if (rep != nullptr) {
    capacity = rep->capacity;
    while (capacity < needed) capacity *= 2;  // needed <= 2^31, so no overflow
    while (capacity / 2 >= needed) capacity /= 2;
  }
  StringRep* fresh = MakeRep(capacity);
  if (kept > 0) std::memcpy(fresh->text, rep->text, kept);
  std::memset(fresh->text + kept, 0, needed - kept);
  if (rep != nullptr) Release();
  rep = fresh;
  length = n;
}

SharedString& SharedString::Assign(const SharedString& other) {
  if (&other == this) return *this;
  RecursiveLockHolder hold(lock);
  // Count up before letting go, so a buffer the two already share is never
  // freed on the way.
  ++other.rep->count;
  Release();
  rep = other.rep;
  length = other.length;
  return *this;
}

void SharedString::Detach() {
  SharedString exact(rep->text);
  RecursiveLockHolder hold(lock);
  ++exact.rep->count;
  Release();
  rep = exact.rep;
  length = exact.length;
}  // exact lets go here: the count is 1 again

SharedString& SharedString::AssignText(const char* text) {
  if (text == rep->text) {
    Detach();
    return *this;
  }
  // A text from elsewhere in the own buffer would be freed by the clearing
  // step; work from a copy of it.
  if (text != nullptr && LiesInBuffer(text)) {
    SharedString copy(text);
    return AssignText(copy.Text());
  }
  if (length != 0) Clear();
  return AppendText(text);
}

void SharedString::AssignPrefix(uint32_t n, const char* text) {
  if (text != nullptr && LiesInBuffer(text)) {
    SharedString copy(text);
    AssignPrefix(n, copy.Text());
    return;
  }
  // Never read past the end of the text, whatever n says.
  if (text == nullptr) {
    n = 0;
  } else if (const void* end = std::memchr(text, '\0', n)) {
    n = static_cast<uint32_t>(static_cast<const char*>(end) - text);
  }
  SetLength(n, LengthMode::Keep);
  if (n > 0) std::memcpy(rep->text, text, n);
  rep->text[n] = '\0';
}

SharedString& SharedString::AppendText(const char* text) {
  if (text == nullptr || *text == '\0') return *this;
  // The own buffer may be replaced while growing; work from a copy of it.
  if (LiesInBuffer(text)) {
    SharedString copy(text);
    return AppendText(copy.Text());
  }
  RecursiveLockHolder hold(lock);
  size_t added = std::strlen(text);
  uint32_t start = length;
  SetLength(CheckedLength(start + added), LengthMode::Keep);
  std::memcpy(rep->text + start, text, added + 1);
  return *this;
}

SharedString& SharedString::AppendString(SharedString other) { return AppendText(other.Text()); }

void SharedString::AppendChar(char c) {
  RecursiveLockHolder hold(lock);
  SetLength(CheckedLength(size_t{length} + 1), LengthMode::Keep);
  rep->text[length - 1] = c;
  rep->text[length] = '\0';
}

void SharedString::Clear() {
  RecursiveLockHolder hold(lock);
  SetLength(0, LengthMode::Discard);
}

void SharedString::ToUpper() {
  RecursiveLockHolder hold(lock);
  if (length == 0) return;
  if (rep->count > 1) Detach();
  UpperCaseInPlace(rep->text, length);
}

void SharedString::SplitPath(const SharedString& source, SharedString& folder, SharedString& name) {
  if (source.length == 0) return;
  // A copy keeps the text alive when source is also one of the outputs.
  SharedString whole(source);
  const char* text = whole.Text();
  const char* separator = LastPathSeparator(text);
  if (separator == nullptr) {
    folder.AssignText("");
    name.AssignText(text);
    return;
  }
  uint32_t p = static_cast<uint32_t>(separator - text);
  name.AssignText(separator + 1);
  if (p == 0) {
    const char root[2] = {kPathSeparator, '\0'};
    folder.AssignText(root);
  } else {
    folder.AssignPrefix(p, text);
  }
}

SharedString SharedString::FolderPart(const SharedString& path) {
  SharedString folder;
  SharedString name;
  SplitPath(path, folder, name);
  return folder;
}

SharedString SharedString::NamePart(const SharedString& path) {
  SharedString folder;
  SharedString name;
  SplitPath(path, folder, name);
  return name;
}
