// The Windows path rules as text, checked on any platform: the full path and
// the "\\?\" form that every open, listing and lookup of the Windows program
// goes through, and where a drive (or a share) ends.
#include "platform/windows_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FullPathCase {
  const char* current;  // the current folder; nullptr: none
  const char* path;
  const char* full;     // nullptr: no full path
  const char* extended;
  const char* driveFolder = nullptr;  // the current folder of path's drive ("=D:"); nullptr: none
};

TEST(WindowsPath, FullPathKeepsEveryNameAsWrittenAndNamesTheFileOnDisk) {
  const FullPathCase cases[] = {
      {"C:\\Music", "D:\\trail\\Dot.\\x.wv", "D:\\trail\\Dot.\\x.wv", "\\\\?\\D:\\trail\\Dot.\\x.wv"},
      {"C:\\Music", "D:\\trail\\Space \\x.wv", "D:\\trail\\Space \\x.wv", "\\\\?\\D:\\trail\\Space \\x.wv"},
      {"C:\\Music", "D:\\Album\\aux.wv", "D:\\Album\\aux.wv", "\\\\?\\D:\\Album\\aux.wv"},
      {"C:\\Music", "con.wv", "C:\\Music\\con.wv", "\\\\?\\C:\\Music\\con.wv"},
      {"C:\\Music", "..\\Other\\.\\a.wv", "C:\\Other\\a.wv", "\\\\?\\C:\\Other\\a.wv"},
      {"C:\\Music", "..\\..\\..\\a.wv", "C:\\a.wv", "\\\\?\\C:\\a.wv"},
      {"C:\\Music", "D:/x//y/", "D:\\x\\y", "\\\\?\\D:\\x\\y"},
      // A drive: "C:" alone is its top, as the program names a whole drive.
      {"C:\\Music", "D:", "D:\\", "\\\\?\\D:\\"},
      {"C:\\Music", "D:\\", "D:\\", "\\\\?\\D:\\"},
      // "\" is the top of the current drive, as in cmd; "C:x" lies in the
      // current folder when C: is the current drive, else at that drive's top.
      {"C:\\Music", "\\", "C:\\", "\\\\?\\C:\\"},
      {"C:\\Music", "\\x\\y.wv", "C:\\x\\y.wv", "\\\\?\\C:\\x\\y.wv"},
      {"C:\\Music", "c:x.wv", "C:\\Music\\x.wv", "\\\\?\\C:\\Music\\x.wv"},
      {"C:\\Music", "D:x.wv", "D:\\x.wv", "\\\\?\\D:\\x.wv"},
      // Another drive keeps its own current folder ("=D:"), as cmd sets it;
      // one named for another drive is none of D's.
      {"C:\\Music", "D:x.wv", "D:\\Music\\x.wv", "\\\\?\\D:\\Music\\x.wv", "D:\\Music"},
      {"C:\\Music", "d:..\\x.wv", "D:\\x.wv", "\\\\?\\D:\\x.wv", "D:\\Music"},
      {"C:\\Music", "D:x.wv", "D:\\x.wv", "\\\\?\\D:\\x.wv", "E:\\Music"},
      {"C:\\Music", "c:x.wv", "C:\\Music\\x.wv", "\\\\?\\C:\\Music\\x.wv", "C:\\Other"},
      {"C:\\Music", "D:\\x.wv", "D:\\x.wv", "\\\\?\\D:\\x.wv", "D:\\Music"},
      // A share: its top is where ".." stops.
      {"C:\\Music", "\\\\srv\\share\\a\\..\\..\\b.wv", "\\\\srv\\share\\b.wv", "\\\\?\\UNC\\srv\\share\\b.wv"},
      {"C:\\Music", "\\\\srv\\share", "\\\\srv\\share\\", "\\\\?\\UNC\\srv\\share\\"},
      {"C:\\Music", "//srv/share/x", "\\\\srv\\share\\x", "\\\\?\\UNC\\srv\\share\\x"},
      // Without a server and a share there is no such path.
      {"C:\\Music", "\\\\", nullptr, nullptr},
      {"C:\\Music", "//", nullptr, nullptr},
      {"C:\\Music", "\\\\srv", nullptr, nullptr},
      {"C:\\Music", "\\\\srv\\", nullptr, nullptr},
      {"\\\\srv\\share\\Music", "a.wv", "\\\\srv\\share\\Music\\a.wv", "\\\\?\\UNC\\srv\\share\\Music\\a.wv"},
      {"\\\\srv\\share\\Music", "\\", "\\\\srv\\share\\", "\\\\?\\UNC\\srv\\share\\"},
      // Already in the system's namespaces: "\\?\" literally, "\\.\" resolved.
      {"C:\\Music", "\\\\?\\E:\\sub\\..\\x", "\\\\?\\E:\\sub\\..\\x", "\\\\?\\E:\\sub\\..\\x"},
      {"C:\\Music", "\\\\?\\E:", "\\\\?\\E:\\", "\\\\?\\E:\\"},
      {"C:\\Music", "\\\\?\\UNC\\srv\\share\\x", "\\\\?\\UNC\\srv\\share\\x", "\\\\?\\UNC\\srv\\share\\x"},
      {"C:\\Music", "\\\\.\\E:\\sub\\..\\x", "\\\\.\\E:\\x", "\\\\?\\E:\\x"},
      // Relative paths need a current folder.
      {nullptr, "x.wv", nullptr, nullptr},
      {nullptr, "\\x.wv", nullptr, nullptr},
      {nullptr, "E:\\x.wv", "E:\\x.wv", "\\\\?\\E:\\x.wv"},
  };
  for (const FullPathCase& c : cases) {
    std::string full;
    const bool made = WindowsFullPathAsText(c.current, c.path, &full, c.driveFolder);
    if (c.full == nullptr) {
      EXPECT_FALSE(made) << c.path;
      continue;
    }
    ASSERT_TRUE(made) << c.path;
    EXPECT_EQ(c.full, full) << c.path;
    EXPECT_EQ(c.extended, WindowsExtendedForm(full)) << c.path;
  }
}

// Around the old 260-character buffers: nothing is cut, whatever the length.
TEST(WindowsPath, LongPathsAreKeptWhole) {
  for (size_t length : {250u, 255u, 256u, 257u, 258u, 259u, 260u, 261u, 300u, 32000u}) {
    const std::string name(length - 3, 'n');  // "C:\" and the name
    std::string full;
    ASSERT_TRUE(WindowsFullPathAsText("C:\\", ("C:\\" + name).c_str(), &full));
    EXPECT_EQ(length, full.size());
    EXPECT_EQ("\\\\?\\C:\\" + name, WindowsExtendedForm(full));
    ASSERT_TRUE(WindowsFullPathAsText(("C:\\" + name).c_str(), "x.wv", &full));
    EXPECT_EQ("C:\\" + name + "\\x.wv", full);
  }
}

TEST(WindowsPath, DrivePrefixEndsAfterTheDriveOrTheShare) {
  const struct {
    const char* path;
    size_t prefix;
    bool isDrive;
  } cases[] = {
      {"C:", 2, true},
      {"C:\\", 3, false},
      {"C:\\Music\\a.wv", 3, false},
      {"\\\\srv\\share", 11, true},
      {"\\\\srv\\share\\", 12, false},
      {"\\\\srv\\share\\RECYCLER\\x", 12, false},
      {"\\\\?\\E:", 6, true},
      {"\\\\?\\E:\\sub", 7, false},
      {"\\\\.\\E:\\sub", 7, false},
      {"\\\\?\\UNC\\srv\\share", 17, true},
      {"\\\\?\\UNC\\srv\\share\\System Volume Information", 18, false},
      {"\\\\srv", 0, false},  // a server is no drive
      {"\\\\?\\UNC\\srv", 0, false},
      {"\\Music", 0, false},
      {"Music\\a.wv", 0, false},
      {"Mus", 0, false},  // a folder, however short: never "on drive Mus"
      {"CD1", 0, false},
      {"D:x", 2, false},  // in drive D's current folder, not its top
      {"", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.prefix, WindowsDrivePrefixLength(c.path)) << c.path;
    EXPECT_EQ(c.isDrive, IsWindowsDriveText(c.path)) << c.path;
  }
  EXPECT_EQ(0u, WindowsDrivePrefixLength(nullptr));
  EXPECT_FALSE(IsWindowsDriveText(nullptr));
}

// The part a pattern stands in: never the drive letter of "D:*.wv" (drive
// D's current folder), never the "?" of a "\\?\" prefix.
TEST(WindowsPath, ThePatternPartStartsAfterTheDriveAndTheLastSeparator) {
  const struct {
    const char* path;
    size_t start;
  } cases[] = {
      {"D:*.wv", 2},
      {"D:x*", 2},
      {"D:sub\\*.wv", 6},
      {"D:\\*.wv", 3},
      {"D:\\Album\\*", 9},
      {"D:/Album/*", 9},
      {"*.wv", 0},
      {"Album\\*", 6},
      {"\\\\?\\*", 4},
      {"\\\\?\\C:\\x*", 7},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.start, WindowsLastPartStart(c.path)) << c.path;
}

}  // namespace
