// MatchesMask decides which file names the finder takes. Checked against a
// plain recursive matcher (memoised, so that it stays quick on many '*').
//
// Input: the mask, a newline, then the name (which may hold newlines).

#include <cstring>
#include <string>
#include <vector>

#include "discovery/mask_match.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

static const size_t kMaxMask = 64;
static const size_t kMaxName = 256;

static char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

class ReferenceMatcher {
 public:
  ReferenceMatcher(const std::string& name, const std::string& mask)
      : name(name), mask(mask), known((name.size() + 1) * (mask.size() + 1), kUnknown) {}

  // Whether name from i on matches mask from j on.
  bool Matches(size_t i, size_t j) {
    signed char& answer = known[i * (mask.size() + 1) + j];
    if (answer == kUnknown) answer = Decide(i, j) ? 1 : 0;
    return answer == 1;
  }

 private:
  static constexpr signed char kUnknown = -1;

  bool Decide(size_t i, size_t j) {
    if (j == mask.size()) return i == name.size();
    if (mask[j] == '*') return Matches(i, j + 1) || (i < name.size() && Matches(i + 1, j));
    if (i == name.size()) return false;
    if (mask[j] == '?' || Folded(mask[j]) == Folded(name[i])) return Matches(i + 1, j + 1);
    return false;
  }

  const std::string& name;
  const std::string& mask;
  std::vector<signed char> known;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  std::string mask = AsCText(input.Until('\n')).substr(0, kMaxMask);
  std::string name = AsCText(input.Rest()).substr(0, kMaxName);
  bool expected = ReferenceMatcher(name, mask).Matches(0, 0);
  FUZZ_CHECK(MatchesMask(ExactCopy(name).get(), ExactCopy(mask).get()) == expected, "differs from the reference matcher");
  return 0;
}
