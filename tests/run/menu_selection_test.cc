/*
 * Checks the two steps that turn a file manager's selection into paths: LocalPathOfUri for a
 * single URI, then ReadMenuSelection for a whole list that mixes URIs and plain paths.
 */
#include "run/menu_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A file manager's URIs as paths: only this computer's own, each byte as it
// stands encoded; anything else is refused whole, never read as a path.
TEST(MenuSelection, TakesOnlyThisComputersFilesWithEveryByteDecoded) {
  // An encoded slash is refused in either letter case: decoded, "Album%2F..%2F..%2Fetc" would gain
  // separators and climb out of /music.
  struct Case {
    const char* uri;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"file:///music/Album", "/music/Album"},
      {"file:///music/50%25%20Off%0AB", "/music/50% Off\nB"},
      {"file:///M%C3%BCsik/%E9", "/M\xC3\xBCsik/\xE9"},
      {"file://localhost/music", "/music"},
      {"file:///", "/"},
      {"file://otherhost/music", nullptr},
      {"file:///music/%00x", nullptr},
      {"file:///music/Album%2F..%2F..%2Fetc", nullptr},
      {"file:///music/a%2fb", nullptr},
      {"file:///music/50%", nullptr},
      {"file:///music/%2", nullptr},
      {"file:///music/%zz", nullptr},
      {"file:music", nullptr},
      {"trash:///Music", nullptr},
      {"smb://server/share", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string path;
    EXPECT_EQ(c.path != nullptr, LocalPathOfUri(c.uri, &path));
    // On a refusal only the return value is checked, so nothing here fixes what the output string
    // then holds.
    if (c.path != nullptr) {
      EXPECT_EQ(c.path, path);
    }
  }
}

TEST(MenuSelection, KeepsTheOrderAndNamesWhatItRefused) {
  // "/b c" is accepted as a plain absolute path, while "relative" and the empty string are
  // refused.
  const MenuSelection selection =
      ReadMenuSelection({"file:///a", "/b c", "trash:///x", "", "relative", "file:///d%20e"});
  EXPECT_EQ((std::vector<std::string>{"/a", "/b c", "/d e"}), selection.paths);
  EXPECT_EQ((std::vector<std::string>{"trash:///x", "", "relative"}), selection.refused);
}
