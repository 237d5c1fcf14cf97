#include "discovery/name_pattern.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/utf8_character.h"

namespace {

// A byte that is no part of a UTF-8 character stands for itself, apart
// from every code point.
constexpr uint32_t kStrayByte = 0x110000;

std::vector<uint32_t> CharactersOf(const std::string& text) {
  std::vector<uint32_t> characters;
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8CharacterLength(text.c_str() + at);
    characters.push_back(length != 0 ? Utf8CodePoint(text.c_str() + at, length)
                                     : kStrayByte + static_cast<unsigned char>(text[at]));
    at += length != 0 ? length : 1;
  }
  return characters;
}

// What one place of a pattern matches.
enum class Step {
  Character,   // the character itself
  One,         // "?": any one character
  Run,         // "*": any run of characters
  RunToDot,    // "*" before ".": a run that ends at the name's last dot or before it
  DotOrEnd,    // "." before "*", "?" or the pattern's end: a dot, or the name's end
};

struct PatternStep {
  Step step;
  uint32_t character;
};

std::vector<PatternStep> StepsOf(const std::vector<uint32_t>& pattern) {
  std::vector<PatternStep> steps;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const uint32_t c = pattern[i];
    const uint32_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
    Step step = Step::Character;
    if (c == '?') step = Step::One;
    if (c == '*') step = next == '.' ? Step::RunToDot : Step::Run;
    if (c == '.' && (next == '*' || next == '?' || next == 0)) step = Step::DotOrEnd;
    steps.push_back({step, c});
  }
  return steps;
}

// The steps reached with the name matched up to end: each run step also
// stands for its empty match, a dot step for the name's end.
void AddEmptyMatches(const std::vector<PatternStep>& steps, bool atEnd, std::vector<bool>* reached) {
  for (size_t k = 0; k < steps.size(); ++k) {
    if (!(*reached)[k]) continue;
    const Step step = steps[k].step;
    if (step == Step::Run || step == Step::RunToDot || (step == Step::DotOrEnd && atEnd)) (*reached)[k + 1] = true;
  }
}

}  // namespace

// Every place of the pattern the name so far may have reached, advanced one
// character at a time: linear in the name for each step of the pattern, and
// never exponential on a hostile one.
bool MatchesNamePattern(const char* name, const char* pattern) {
  const std::vector<uint32_t> letters = CharactersOf(NameCaseFolded(name));
  const std::vector<PatternStep> steps = StepsOf(CharactersOf(NameCaseFolded(pattern)));
  size_t lastDot = letters.size();
  for (size_t i = 0; i < letters.size(); ++i)
    if (letters[i] == '.') lastDot = i;
  std::vector<bool> reached(steps.size() + 1, false);
  reached[0] = true;
  for (size_t i = 0; i < letters.size(); ++i) {
    AddEmptyMatches(steps, false, &reached);
    std::vector<bool> next(steps.size() + 1, false);
    for (size_t k = 0; k < steps.size(); ++k) {
      if (!reached[k]) continue;
      const PatternStep& at = steps[k];
      switch (at.step) {
        case Step::Character: next[k + 1] = next[k + 1] || letters[i] == at.character; break;
        case Step::One: next[k + 1] = true; break;
        case Step::Run: next[k] = true; break;
        case Step::RunToDot: next[k] = next[k] || i < lastDot; break;
        case Step::DotOrEnd: next[k + 1] = next[k + 1] || letters[i] == '.'; break;
      }
    }
    reached.swap(next);
  }
  AddEmptyMatches(steps, true, &reached);
  return reached[steps.size()];
}
