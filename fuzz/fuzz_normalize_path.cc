// NormalizePath cleans the scan target, which comes from the command line.
// Checked against a plain model: the removed characters go, the rest keeps its
// order, and then at most one trailing separator goes. The text sits in a heap
// block of exactly its size, so AddressSanitizer sees any read or write before
// or after it.

#include <cstring>
#include <memory>
#include <string>

#include "discovery/path_checks.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/path_style.h"

// The Windows rule, checked on every platform.
static const char kWindowsRemoved[] = "\n\r\"*<>?|";
static const char kWindowsSeparators[] = "\\/";

static std::string Model(const std::string& text, const std::string& removed, const std::string& separators) {
  std::string kept;
  for (char c : text) {
    if (removed.find(c) == std::string::npos) kept += c;
  }
  if (!kept.empty() && separators.find(kept.back()) != std::string::npos) kept.pop_back();
  return kept;
}

// A character set of up to seven bytes, its size given by the first byte
// ("3*?/" is the set "*?/"); zero bytes are left out, as a C text cannot
// hold them.
static std::string CharacterSet(FuzzInput& input) {
  size_t count = static_cast<size_t>(input.Byte() - '0') & 7;
  return AsCText(input.Bytes(count));
}

static void Check(const std::string& original, const std::string& removed, const std::string& separators,
                  bool platformRule) {
  std::unique_ptr<char[]> text = ExactCopy(original);
  if (platformRule) {
    NormalizePath(text.get());
  } else {
    NormalizePathWith(text.get(), removed.c_str(), separators.c_str());
  }

  // The terminator lies inside the block (ASan has checked the reads).
  size_t resultLength = strnlen(text.get(), original.size() + 1);
  FUZZ_CHECK(resultLength <= original.size(), "the text grew");
  std::string result(text.get(), resultLength);
  for (char c : result) FUZZ_CHECK(removed.find(c) == std::string::npos, "a removed character is left");

  std::string withoutRemoved;
  for (char c : original) {
    if (removed.find(c) == std::string::npos) withoutRemoved += c;
  }
  FUZZ_CHECK(result.size() == withoutRemoved.size() || result.size() + 1 == withoutRemoved.size(),
             "more than one trailing separator removed");
  FUZZ_CHECK(result == Model(original, removed, separators), "differs from the model");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  // The first byte picks the rule: 'p' this platform's, 'w' Windows', anything
  // else a set of removed characters and a set of separators from the input.
  uint8_t rule = input.Byte();
  if (rule == 'p') {
    Check(AsCText(input.Rest()), kCharactersNotInNames, kPathSeparators, true);
  } else if (rule == 'w') {
    Check(AsCText(input.Rest()), kWindowsRemoved, kWindowsSeparators, false);
  } else {
    std::string removed = CharacterSet(input);
    std::string separators = CharacterSet(input);
    Check(AsCText(input.Rest()), removed, separators, false);
  }
  NormalizePath(nullptr);  // a null text is left alone
  return 0;
}
