#pragma once
#include <string>

// The bytes a run of the program sends to its console, built piece by piece in
// the order the run writes them. On a terminal every colour change is an SGR
// sequence, the title sequence comes first and the bell of each alarm arrives
// as well; with standard output redirected there is only the text.
// On a terminal: the terminal's title pushed onto its stack and the
// program's set; and the pop that gives the terminal's own back.
extern const char kTitleSequence[];
extern const char kTitleRestore[];
// How each title with the run's progress begins.
extern const char kProgressTitleStart[];

// The bytes without the titles that carry the run's progress, which change
// with its pace; ComparableTerminalText leaves them out too.
std::string WithoutProgressTitles(const std::string& raw);

class ExpectedConsole {
 public:
  explicit ExpectedConsole(bool terminal) : terminal_(terminal) {}

  ExpectedConsole& Title();
  // A console text attribute (3, 4, 6, 7, 10, 11, 12 or 15).
  ExpectedConsole& Colour(int attribute);
  ExpectedConsole& Text(const std::string& text);
  ExpectedConsole& Alarm();

  // The banner, naming the version of the WavPack library the tests link.
  ExpectedConsole& Banner();
  // `draws` steps of the spinner on a file that shows no tenths digit, then
  // the erase of its column; nothing where the output is no terminal.
  ExpectedConsole& Spinner(int draws);
  ExpectedConsole& FolderHeader(const std::string& folder);
  // The head of a file's line, up to the two spaces behind its name.
  ExpectedConsole& ListingLine(int number, int count, const std::string& name);
  ExpectedConsole& PassedVerdict();
  // The verdict of a file whose stored MD5 differs from its audio's.
  ExpectedConsole& Md5MismatchVerdict(const std::string& storedMd5, const std::string& dataMd5);
  // The rule, the summary line and, when files failed, the report's path.
  ExpectedConsole& Summary(int files, int badFiles, const std::string& reportPath);
  // The colour change that ends every run.
  ExpectedConsole& End();
  // The closing prompt of a run that waits for a key.
  ExpectedConsole& Prompt();

  const std::string& Bytes() const { return bytes_; }

 private:
  bool terminal_;
  bool coloured_ = false;  // a colour change has been written
  std::string bytes_;
};

// The SGR sequence the program writes on a terminal for a console attribute:
// the code alone for the run's first change, after a reset for every later
// one (the reset itself is "\x1b[0m").
std::string SgrFor(int attribute, bool first = false);

// Terminal output in the form tests compare: CR LF (the terminal's line end)
// as "\n"; of several colour changes in a row only the last, and a change to
// the colour already in force dropped. Each byte keeps the colour it is shown
// in, however many redundant changes a run writes.
std::string ComparableTerminalText(const std::string& raw);

// The output without its scan-time line, which a run of one second or more
// prints before the prompt (a busy machine). Fails the calling test when the
// line is there but is not a duration in words.
std::string WithoutScanTime(const std::string& out);
