#include "discovery/mask_match.h"

#include "platform/text.h"

namespace {

unsigned char Folded(char c) { return FoldAsciiCase(static_cast<unsigned char>(c)); }

}  // namespace

// Greedy matching with one backtrack point (the last "*"): linear in
// practice, and never exponential on hostile names.
bool MatchesMask(const char* name, const char* mask) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask != '\0' && (*mask == '?' || Folded(*mask) == Folded(*name))) {
      ++mask;
      ++name;
    } else if (star != nullptr) {
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0';
}
