// SharedString runs a little program from the input on four strings and is
// checked after every step against a std::string model: the text, the length,
// the terminator, the capacity rules, and that the share count of each buffer
// equals the number of strings that point to it (so copy on write never lets
// a change show through another string). LeakSanitizer catches a buffer that
// a wrong count leaves behind.
//
// Input: lines, one step each: an operation letter, three string numbers
// (the string worked on, a second and a third, '0' to '3'), then the
// argument. Numbers in an argument are its leading digits, and a ',' after
// them is skipped: "k200,hello" is the number 200 and the text "hello".

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "support/shared_string.h"

static const int kStrings = 4;
// Bounds that keep a step quick: no text grows beyond this.
static const size_t kMaxModelLength = 1 << 13;
struct Step {
  char operation = 0;
  int target = 0;
  int second = 0;
  int third = 0;
  std::string argument;
};

static Step ParseStep(const std::string& line) {
  Step step;
  FuzzInput input(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  step.operation = static_cast<char>(input.Byte());
  step.target = input.Byte() % kStrings;
  step.second = input.Byte() % kStrings;
  step.third = input.Byte() % kStrings;
  step.argument = input.Rest();
  return step;
}

// The leading decimal digits of text (at most five), and the text after them
// and an optional ','.
static uint32_t Number(const std::string& text, std::string* rest = nullptr) {
  uint32_t value = 0;
  size_t i = 0;
  while (i < text.size() && i < 5 && text[i] >= '0' && text[i] <= '9') value = value * 10 + static_cast<uint32_t>(text[i++] - '0');
  if (i < text.size() && text[i] == ',') ++i;
  if (rest != nullptr) *rest = text.substr(i);
  return value;
}

// The capacity SetLength gives a buffer: the old one when it is private, big
// enough and not more than twice too big; otherwise the old capacity doubled
// or halved until it is at least needed and less than twice that.
static uint32_t ExpectedCapacity(uint32_t capacity, bool shared, uint32_t needed) {
  if (!shared && needed <= capacity && needed > capacity / 2) return capacity;
  while (capacity < needed) capacity *= 2;
  while (capacity / 2 >= needed) capacity /= 2;
  return capacity;
}

static std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

class Machine {
 public:
  Machine() {
    for (auto& s : strings) s.reset(new SharedString());
  }

  void Run(const Step& step) {
    SharedString& s = *strings[step.target];
    std::string& m = models[step.target];
    const SharedString& second = *strings[step.second];
    const std::string secondModel = models[step.second];  // a copy: it may be m itself
    const std::string text = AsCText(step.argument);
    const std::unique_ptr<char[]> textCopy = ExactCopy(text);
    const uint32_t oldCapacity = s.Capacity();
    const bool oldShared = s.ShareCount() > 1;
    // The capacity SetLength must leave when it is the step's last word on
    // the buffer; 0 when the step does not end that way.
    uint32_t expectedCapacity = 0;

    switch (step.operation) {
      case 'a':  // AppendText
        if (m.size() + text.size() > kMaxModelLength) return;
        s.AppendText(textCopy.get());
        if (!text.empty()) expectedCapacity = ExpectedCapacity(oldCapacity, oldShared, static_cast<uint32_t>(m.size() + text.size() + 1));
        m += text;
        break;
      case 'n':  // AppendText of nothing changes nothing, not even a count
        s.AppendText(nullptr);
        s.AppendText("");
        FUZZ_CHECK(s.Capacity() == oldCapacity && (s.ShareCount() > 1) == oldShared, "appending nothing");
        break;
      case 'c': {  // AppendChar, a zero byte too
        if (m.size() + 1 > kMaxModelLength) return;
        char c = step.argument.empty() ? '\0' : step.argument[0];
        s.AppendChar(c);
        expectedCapacity = ExpectedCapacity(oldCapacity, oldShared, static_cast<uint32_t>(m.size() + 2));
        m += c;
        break;
      }
      case 't':  // AssignText
        s.AssignText(textCopy.get());
        m = text;
        break;
      case 'z':  // AssignText of nothing
        s.AssignText(nullptr);
        m.clear();
        break;
      case '=':  // Assign: shares the second's buffer
        s.Assign(second);
        m = secondModel;
        break;
      case 'C':  // copy construction
        strings[step.target].reset(new SharedString(second));
        m = secondModel;
        break;
      case 'N':  // construction from a text, a null one when the argument is empty
        strings[step.target].reset(new SharedString(step.argument.empty() ? nullptr : textCopy.get()));
        m = text;
        FUZZ_CHECK(strings[step.target]->Capacity() == m.size() + 1, "construction fits exactly");
        break;
      case 'p': {  // AssignPrefix of a text from the input
        std::string rest;
        uint32_t n = Number(step.argument, &rest);
        rest = AsCText(rest);
        s.AssignPrefix(n, ExactCopy(rest).get());
        m = rest.substr(0, n);
        break;
      }
      case 'q': {  // AssignPrefix of a string's own text from an offset
        std::string rest;
        uint32_t offset = Number(step.argument, &rest);
        uint32_t n = Number(rest);
        if (offset > second.Length()) offset = second.Length();
        s.AssignPrefix(n, second.Text() + offset);
        m = AsCText(secondModel.substr(offset)).substr(0, n);
        break;
      }
      case 'o': {  // AssignText of a string's text from an offset, its own included
        uint32_t offset = Number(step.argument);
        if (offset > second.Length()) offset = second.Length();
        bool detach = second.Text() + offset == s.Text();
        s.AssignText(second.Text() + offset);
        m = AsCText(secondModel.substr(offset));
        if (detach) {
          FUZZ_CHECK(s.Capacity() == m.size() + 1 && s.ShareCount() == 1, "own text: a private exact buffer");
        }
        break;
      }
      case 'i': {  // AppendText of a string's text from an offset, its own included
        uint32_t offset = Number(step.argument);
        if (offset > second.Length()) offset = second.Length();
        std::string added = AsCText(secondModel.substr(offset));
        if (m.size() + added.size() > kMaxModelLength) return;
        s.AppendText(second.Text() + offset);
        m += added;
        break;
      }
      case 'S': {  // AppendString
        std::string added = AsCText(secondModel);
        if (m.size() + added.size() > kMaxModelLength) return;
        s.AppendString(second);
        m += added;
        break;
      }
      case 'u':  // ToUpper; a shared buffer is left by Detach, which copies up to the first zero byte
        s.ToUpper();
        if (oldShared && !m.empty()) m = AsCText(m);
        m = Upper(m);
        break;
      case 'x':  // Clear
        s.Clear();
        m.clear();
        FUZZ_CHECK(s.Capacity() == 1, "a cleared string has a one-byte buffer");
        break;
      case 'k':  // SetLength keeping the text; the new bytes are zero
      case 'd': {  // SetLength discarding it
        uint32_t n = Number(step.argument);
        if (n > kMaxModelLength) return;
        bool keep = step.operation == 'k';
        s.SetLength(n, keep ? SharedString::LengthMode::Keep : SharedString::LengthMode::Discard);
        expectedCapacity = ExpectedCapacity(oldCapacity, oldShared, n + 1);
        std::string kept = keep ? m.substr(0, n) : std::string();
        m = kept + std::string(n - kept.size(), '\0');
        break;
      }
      case 'D':  // Detach: a private buffer of exactly the text's bytes
        s.Detach();
        m = AsCText(m);
        FUZZ_CHECK(s.Capacity() == m.size() + 1 && s.ShareCount() == 1, "Detach gives a private exact buffer");
        break;
      case '/': {  // SplitPath of the second into this (folder) and the third (name)
        std::string& nameModel = models[step.third];
        if (second.Length() == 0) {
          SharedString::SplitPath(second, s, *strings[step.third]);
          break;  // nothing assigned
        }
        std::string path = AsCText(secondModel);
        size_t p = path.rfind('/');
        std::string folder = p == std::string::npos ? std::string() : p == 0 ? std::string("/") : path.substr(0, p);
        std::string name = p == std::string::npos ? path : path.substr(p + 1);
        SharedString::SplitPath(second, s, *strings[step.third]);
        // The name is assigned first when there is a separator, last when
        // there is none: that decides a folder and name that are one string.
        if (p == std::string::npos) {
          m = folder;
          nameModel = name;
        } else {
          nameModel = name;
          m = folder;
        }
        break;
      }
      default:
        return;
    }
    if (expectedCapacity != 0) FUZZ_CHECK(s.Capacity() == expectedCapacity, "SetLength capacity rule");
    CheckAll();
  }

  // Text, length, terminator and capacity of every string, and the share
  // counts: each buffer is held by exactly the strings that point to it.
  void CheckAll() const {
    std::map<const char*, int32_t> holders;
    for (int i = 0; i < kStrings; ++i) ++holders[strings[i]->Text()];
    for (int i = 0; i < kStrings; ++i) {
      const SharedString& s = *strings[i];
      const std::string& m = models[i];
      FUZZ_CHECK(s.Length() == m.size(), "length");
      FUZZ_CHECK(std::memcmp(s.Text(), m.data(), m.size()) == 0, "text");
      FUZZ_CHECK(s.Text()[s.Length()] == '\0', "terminator at length");
      FUZZ_CHECK(s.Capacity() >= s.Length() + 1, "capacity holds the text and the terminator");
      FUZZ_CHECK(s.Capacity() < 2 * (uint64_t{s.Length()} + 1), "capacity below twice what the text needs");
      FUZZ_CHECK(s.ShareCount() == holders[s.Text()], "share count");
    }
  }

 private:
  std::unique_ptr<SharedString> strings[kStrings];
  std::string models[kStrings];
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  Machine machine;
  machine.CheckAll();
  while (!input.Empty()) machine.Run(ParseStep(input.Until('\n')));
  return 0;
}
