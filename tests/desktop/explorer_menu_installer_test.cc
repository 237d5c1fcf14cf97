#include "desktop/explorer_menu_installer.h"

#include <gtest/gtest.h>

#include <string>

#include "common/fake_menu_store.h"

namespace {

const char kCreated[] =
    "I've created an Explorer shell extension for you.\n\nYou can now scan Wavpack folders with right-click ->\n"
    "'Sonaudit' (as long as you keep the program\non your system).\n\nIf you move it to another drive or folder "
    "later, just\n run it again to update the extension.\n";
const char kUpdated[] =
    "I've updated the Explorer shell extension.\n\nYou can now scan Wavpack folders with right-click ->\n"
    "'Sonaudit' (as long as you keep the program\non your system).\n\nIf you move it to another drive or folder "
    "later, just\n run it again to update the extension.\n";

TEST(ExplorerMenuInstaller, FirstStartCreatesTheCommandAndSaysSo) {
  FakeMenuStore store;
  ExplorerMenuInstaller::Install(store);

  ASSERT_EQ(1u, store.writes.size());
  EXPECT_EQ("\"C:\\Program Files\\Sonaudit\\sonaudit.exe\" \"%1\"", store.writes[0]);
  ASSERT_EQ(1u, store.notices.size());
  EXPECT_EQ("Sonaudit:", store.notices[0].title);
  EXPECT_EQ(kCreated, store.notices[0].text);
  EXPECT_FALSE(store.open);  // closed at the end
}

// The file managers' entries beside a Linux store: Dolphin's own, Caja's,
// one whose format cannot carry the path (Nemo), one whose place cannot be
// had (Thunar), and one of a file manager that is not installed.
struct FileManagerMenus {
  FileManagerMenus() {
    store.storeKind = MenuStore::Kind::FileManagerMenu;
    store.name = "Dolphin";
    store.placement = "Dolphin: right-click a folder -> Sonaudit";
    scripts.name = "Caja";
    scripts.placement = "Caja: right-click a folder -> Scripts -> Sonaudit";
    refused.pathRegistrable = false;
    refused.name = "Nemo";
    refused.refusal = "Nemo can't run a program whose path holds a '%'";
    refused.placement = "Nemo: right-click a folder -> Sonaudit";
    closed.canOpen = false;
    closed.name = "Thunar";
    closed.placement = "Thunar: right-click a folder -> Sonaudit";
    absent.installed = false;
    absent.name = "PCManFM-Qt";
    absent.placement = "PCManFM-Qt: right-click a folder -> Sonaudit";
    store.otherEntries = {&scripts, &refused, &closed, &absent};
  }
  FakeMenuStore store;
  FakeMenuStore scripts;
  FakeMenuStore refused;
  FakeMenuStore closed;
  FakeMenuStore absent;
};

// On Linux one notice names each file manager's entry that was added or
// updated, in the words of its desktop, and those that could not be written
// with the reason; it never speaks of Explorer. A file manager that is not
// installed gets no entry and no word.
TEST(ExplorerMenuInstaller, FileManagerMenusAreToldInOneNoticeNamingEach) {
  FileManagerMenus menus;
  FakeMenuStore& store = menus.store;
  FakeMenuStore& scripts = menus.scripts;
  const std::string notWritten =
      std::string(ExplorerMenuInstaller::kNotWrittenMenusText) + "  - Nemo: " + menus.refused.refusal + "\n";

  ExplorerMenuInstaller::Install(store);
  ASSERT_EQ(1u, store.notices.size());
  EXPECT_EQ(std::string(ExplorerMenuInstaller::kAddedMenusText) + "  - " + store.placement + "\n  - " +
                scripts.placement + "\n" + notWritten + ExplorerMenuInstaller::kMenusClosingText,
            store.notices[0].text);
  EXPECT_EQ(std::string::npos, store.notices[0].text.find("Explorer"));
  EXPECT_EQ(std::string::npos, store.notices[0].text.find("\n run"));  // no stray space starts a line
  EXPECT_TRUE(scripts.notices.empty());  // the store tells, not its entries
  EXPECT_TRUE(menus.refused.writes.empty());
  EXPECT_EQ(1, menus.refused.closes);
  EXPECT_FALSE(scripts.open);
  EXPECT_EQ(0, menus.absent.opens);

  // The program moved: only the entries that changed are named, as updated;
  // one added since (a file manager installed later) as added.
  store.value = "\"/old/sonaudit\" %f";
  scripts.kind = FakeMenuStore::Kind::Missing;
  ExplorerMenuInstaller::Install(store);
  ASSERT_EQ(2u, store.notices.size());
  EXPECT_EQ(std::string(ExplorerMenuInstaller::kAddedMenusText) + "  - " + scripts.placement + "\n" +
                ExplorerMenuInstaller::kUpdatedMenusText + "  - " + store.placement + "\n" + notWritten +
                ExplorerMenuInstaller::kMenusClosingText,
            store.notices[1].text);

  // Nothing changed: nothing said, not even of the entry that cannot be
  // written.
  ExplorerMenuInstaller::Install(store);
  EXPECT_EQ(2u, store.notices.size());
  EXPECT_EQ(2u, scripts.writes.size());

  // With no file manager installed, nothing is written and nothing said.
  FileManagerMenus none;
  for (FakeMenuStore* entry : {&none.store, &none.scripts, &none.refused, &none.closed}) entry->installed = false;
  ExplorerMenuInstaller::Install(none.store);
  EXPECT_TRUE(none.store.notices.empty());
  for (FakeMenuStore* entry : {&none.store, &none.scripts, &none.refused, &none.closed, &none.absent})
    EXPECT_EQ(0, entry->opens) << entry->name;
}

// --remove-menu takes this program's entries away, every file manager's,
// installed or not, and only ours; it creates nothing where there was
// nothing, and records the wish. --add-menu clears the wish and writes the
// entries of the installed file managers, saying what was written, what
// could not be and why; asked again, it says all is current.
TEST(ExplorerMenuInstaller, RemoveTakesOnlyOursEverywhereAndAddBringsItBack) {
  FileManagerMenus menus;
  menus.closed.canOpen = true;
  ExplorerMenuInstaller::Install(menus.store);
  menus.absent.kind = FakeMenuStore::Kind::Text;  // written before its file manager was removed
  menus.absent.value = "\"/old/sonaudit\" \"%1\"";
  menus.refused.kind = FakeMenuStore::Kind::Text;  // someone else's
  menus.refused.value = "nemo-tool %F";
  menus.scripts.removalsFail = true;

  std::string text;
  EXPECT_FALSE(ExplorerMenuInstaller::Remove(menus.store, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kMenuTakenAwayText +
                "  - Dolphin\n  - Thunar\n  - PCManFM-Qt\n" + ExplorerMenuInstaller::kMenuNotRemovedText +
                "  - Caja\n" + ExplorerMenuInstaller::kRefusalRecordedText,
            text);
  EXPECT_EQ(FakeMenuStore::Kind::Missing, menus.store.kind);
  EXPECT_EQ("nemo-tool %F", menus.refused.value);
  EXPECT_TRUE(menus.store.refused);
  EXPECT_TRUE(menus.store.notices.size() == 1u) << "the answer is the caller's to print";

  // Nothing of ours left: said so; a missing place is never created.
  menus.scripts.removalsFail = false;
  menus.scripts.kind = FakeMenuStore::Kind::Missing;
  const int opensBefore = menus.scripts.opens;
  EXPECT_TRUE(ExplorerMenuInstaller::Remove(menus.store, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kNoMenuFoundText +
                ExplorerMenuInstaller::kRefusalRecordedText,
            text);
  EXPECT_EQ(opensBefore, menus.scripts.opens);

  // The wish cannot be recorded: said, with the place, and a failure.
  menus.store.recordingFails = true;
  EXPECT_FALSE(ExplorerMenuInstaller::Remove(menus.store, &text));
  EXPECT_NE(std::string::npos, text.find("I couldn't record your wish in the settings,")) << text;
  menus.store.recordingFails = false;

  EXPECT_TRUE(ExplorerMenuInstaller::Add(menus.store, &text));
  EXPECT_FALSE(menus.store.refused);
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kAddedMenusText + "  - " + menus.store.placement +
                "\n  - " + menus.scripts.placement + "\n  - " + menus.closed.placement + "\n" +
                ExplorerMenuInstaller::kNotWrittenMenusText + "  - Nemo: " + menus.refused.refusal + "\n" +
                ExplorerMenuInstaller::kMenusClosingText,
            text);
  EXPECT_EQ(FakeMenuStore::Kind::Missing, menus.absent.kind) << "not installed: not written";
  EXPECT_TRUE(ExplorerMenuInstaller::Add(menus.store, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kNotWrittenMenusText + "  - Nemo: " +
                menus.refused.refusal + "\n" + ExplorerMenuInstaller::kMenusClosingText,
            text);

  // A place that cannot be written is named, and the request fails.
  menus.closed.canOpen = false;
  menus.refused.installed = false;
  EXPECT_FALSE(ExplorerMenuInstaller::Add(menus.store, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kNotOpenedMenusText + "  - Thunar\n", text);

  // The wish cannot be cleared: nothing is written.
  menus.store.refused = true;
  menus.store.recordingFails = true;
  menus.store.kind = FakeMenuStore::Kind::Missing;
  EXPECT_FALSE(ExplorerMenuInstaller::Add(menus.store, &text));
  EXPECT_EQ(FakeMenuStore::Kind::Missing, menus.store.kind);
  EXPECT_EQ("Sonaudit: I couldn't remove the settings,\nwhich asks that no start add the menu entry; nothing was "
            "written.\n",
            text);
}

// Where an entry installed for every user serves a file manager, a start
// writes no user's entry there and takes away one of ours, which would show
// beside it or hide it, saying so once; someone else's stays. An entry for
// every user that runs another copy serves nothing. --remove-menu removes
// only the user's and names each system entry with the way to hide it.
TEST(ExplorerMenuInstaller, AnEntryForEveryUserTakesThePlaceOfTheUsersOwn) {
  FileManagerMenus menus;
  FakeMenuStore& store = menus.store;
  store.kind = FakeMenuStore::Kind::Text;  // written before the package came
  store.value = store.Command();
  store.systemEntry = true;
  store.servedProgram = store.programPath;
  menus.scripts.systemEntry = true;
  menus.scripts.servedProgram = "/elsewhere/sonaudit";
  menus.closed.canOpen = true;
  menus.closed.systemEntry = true;
  menus.closed.kind = FakeMenuStore::Kind::Text;
  menus.closed.value = "thunar-tool %F";

  ExplorerMenuInstaller::Install(store);
  EXPECT_EQ(FakeMenuStore::Kind::Missing, store.kind);
  EXPECT_TRUE(store.writes.empty());
  EXPECT_EQ(1u, menus.scripts.writes.size());
  EXPECT_TRUE(menus.closed.writes.empty());
  EXPECT_EQ("thunar-tool %F", menus.closed.value);
  ASSERT_EQ(1u, store.notices.size());
  EXPECT_EQ(std::string(ExplorerMenuInstaller::kAddedMenusText) + "  - " + menus.scripts.placement + "\n" +
                ExplorerMenuInstaller::kSupersededMenusText + "  - Dolphin\n" +
                ExplorerMenuInstaller::kNotWrittenMenusText + "  - Nemo: " + menus.refused.refusal + "\n" +
                ExplorerMenuInstaller::kMenusClosingText,
            store.notices[0].text);

  // Nothing left to change: nothing written, nothing said; a place that is
  // not there is not made.
  const int opens = store.opens;
  ExplorerMenuInstaller::Install(store);
  EXPECT_EQ(1u, store.notices.size());
  EXPECT_EQ(opens, store.opens);
  EXPECT_EQ(1u, menus.scripts.writes.size());

  const std::string systemEntries = std::string(ExplorerMenuInstaller::kSystemMenusText) +
                                    "  - Dolphin: /usr/share/menus/sonaudit\n      (to hide it: untick it)\n"
                                    "  - Caja: /usr/share/menus/sonaudit\n      (to hide it: untick it)\n"
                                    "  - Thunar: /usr/share/menus/sonaudit\n      (to hide it: untick it)\n";
  std::string text;
  EXPECT_TRUE(ExplorerMenuInstaller::Remove(store, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kMenuTakenAwayText + "  - Caja\n" + systemEntries +
                ExplorerMenuInstaller::kRefusalRecordedText,
            text);
  EXPECT_EQ("thunar-tool %F", menus.closed.value);
  EXPECT_TRUE(ExplorerMenuInstaller::Remove(store, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kNoOwnMenuFoundText + systemEntries +
                ExplorerMenuInstaller::kRefusalRecordedText,
            text);
}

// With no file manager installed --add-menu says so, naming those it knows;
// on Windows, all current, it says so too.
TEST(ExplorerMenuInstaller, AddSaysWhenThereIsNothingToAddTo) {
  FileManagerMenus none;
  for (FakeMenuStore* entry : {&none.store, &none.scripts, &none.refused, &none.closed}) entry->installed = false;
  std::string text;
  EXPECT_TRUE(ExplorerMenuInstaller::Add(none.store, &text));
  EXPECT_EQ("Sonaudit: None of the file managers that get a 'Sonaudit' entry is installed\n"
            "(Dolphin, Caja, Nemo, Thunar, PCManFM-Qt), so nothing was written.\n",
            text);

  FakeMenuStore explorer;
  EXPECT_TRUE(ExplorerMenuInstaller::Add(explorer, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + kCreated, text);
  EXPECT_TRUE(explorer.notices.empty()) << "no message box: the answer is printed";
  EXPECT_TRUE(ExplorerMenuInstaller::Add(explorer, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kMenuCurrentText, text);
  EXPECT_TRUE(ExplorerMenuInstaller::Remove(explorer, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kMenuTakenAwayText + "  - Explorer\n" +
                ExplorerMenuInstaller::kRefusalRecordedText,
            text);
}

TEST(ExplorerMenuInstaller, SecondStartWritesAndShowsNothing) {
  FakeMenuStore store;
  ExplorerMenuInstaller::Install(store);
  ExplorerMenuInstaller::Install(store);

  EXPECT_EQ(1u, store.writes.size());
  EXPECT_EQ(1u, store.notices.size());
  EXPECT_EQ(2, store.opens);
  EXPECT_FALSE(store.open);
}

// What the next start does with each stored value, where paths keep their
// letter case (Linux) and where they do not (Explorer's store).
TEST(ExplorerMenuInstaller, RewritesWhateverIsNotTheCommand) {
  const std::string command = "\"C:\\Program Files\\Sonaudit\\sonaudit.exe\" \"%1\"";
  enum Told { Nothing, Created, Updated };
  struct Case {
    const char* what;
    FakeMenuStore::Kind kind;
    std::string value;
    Told told;
    bool pathsIgnoreCase = false;
  } cases[] = {
      {"the same command", FakeMenuStore::Kind::Text, command, Nothing},
      {"another folder", FakeMenuStore::Kind::Text, "\"D:\\Tools\\sonaudit.exe\" \"%1\"", Updated},
      {"another file name", FakeMenuStore::Kind::Text, "\"C:\\Program Files\\Sonaudit\\sonaudit-1.0.exe\" \"%1\"",
       Updated},
      {"only the case differs", FakeMenuStore::Kind::Text, "\"C:\\PROGRAM FILES\\Sonaudit\\sonaudit.exe\" \"%1\"",
       Updated},
      // The same file, started by a path typed in other letters: nothing to
      // write, no box to show at every such start.
      {"only the case differs, where paths ignore it", FakeMenuStore::Kind::Text,
       "\"C:\\PROGRAM FILES\\Sonaudit\\sonaudit.exe\" \"%1\"", Nothing, true},
      {"another folder, where paths ignore case", FakeMenuStore::Kind::Text, "\"D:\\Tools\\sonaudit.exe\" \"%1\"",
       Updated, true},
      {"the command with a space more", FakeMenuStore::Kind::Text, command + " ", Updated},
      {"someone else's command", FakeMenuStore::Kind::Text, "notepad.exe", Updated},
      {"no value", FakeMenuStore::Kind::Missing, "", Created},
      {"an empty value", FakeMenuStore::Kind::Text, "", Created},
      // Something stood there, in a form that is no command of ours: replaced.
      {"the command as another type", FakeMenuStore::Kind::OtherType, command, Updated},
      {"a value too long to read", FakeMenuStore::Kind::Text, std::string(300, 'x'), Updated},
  };
  for (const Case& c : cases) {
    FakeMenuStore store;
    store.kind = c.kind;
    store.value = c.value;
    store.pathsIgnoreCase = c.pathsIgnoreCase;
    ExplorerMenuInstaller::Install(store);

    if (c.told == Nothing) {
      EXPECT_TRUE(store.writes.empty()) << c.what;
      EXPECT_TRUE(store.notices.empty()) << c.what;
    } else {
      ASSERT_EQ(1u, store.writes.size()) << c.what;
      EXPECT_EQ(command, store.writes[0]) << c.what;
      ASSERT_EQ(1u, store.notices.size()) << c.what;
      EXPECT_EQ(c.told == Created ? kCreated : kUpdated, store.notices[0].text) << c.what;
    }
    EXPECT_FALSE(store.open) << c.what;
  }
}

TEST(ExplorerMenuInstaller, TheLongestPathIsReadBackEqualAtTheNextStart) {
  FakeMenuStore store;
  store.programPath = "C:\\" + std::string(250, 'd') + "\\a.exe";
  ASSERT_EQ(259u, store.programPath.size());

  ExplorerMenuInstaller::Install(store);
  ASSERT_EQ(1u, store.writes.size());
  EXPECT_EQ(266u, store.writes[0].size());
  ExplorerMenuInstaller::Install(store);
  EXPECT_EQ(1u, store.writes.size());
  EXPECT_EQ(1u, store.notices.size());
}

TEST(ExplorerMenuInstaller, AStoreThatCannotBeOpenedCostsNothing) {
  FakeMenuStore store;
  store.canOpen = false;
  ExplorerMenuInstaller::Install(store);

  EXPECT_TRUE(store.writes.empty());
  EXPECT_TRUE(store.notices.empty());
  EXPECT_EQ(0, store.closes);
}

// A refused write (no rights to the key) is not news: telling the user "I've
// created" at every start would report a failure as success. It is tried
// again at the next start, and told once it is stored.
TEST(ExplorerMenuInstaller, ARefusedWriteIsNotToldAndTriedAgainNextStart) {
  FakeMenuStore store;
  store.writesFail = true;
  ExplorerMenuInstaller::Install(store);
  ExplorerMenuInstaller::Install(store);
  EXPECT_EQ(2u, store.writes.size());
  EXPECT_TRUE(store.notices.empty());

  store.writesFail = false;
  ExplorerMenuInstaller::Install(store);
  EXPECT_EQ(3u, store.writes.size());
  ASSERT_EQ(1u, store.notices.size());
  EXPECT_EQ(kCreated, store.notices[0].text);
}

TEST(ExplorerMenuInstaller, NoUsablePathRegistersNothingAndClosesTheStore) {
  FakeMenuStore unknown;
  unknown.programPathKnown = false;
  unknown.kind = FakeMenuStore::Kind::Text;
  unknown.value = "\"C:\\Old\\sonaudit.exe\" \"%1\"";
  ExplorerMenuInstaller::Install(unknown);
  EXPECT_TRUE(unknown.writes.empty());
  EXPECT_TRUE(unknown.removals.empty());  // nothing says the stored copy is stale
  EXPECT_TRUE(unknown.notices.empty());
  EXPECT_EQ(1, unknown.closes);
  EXPECT_FALSE(unknown.open);
}

// This copy's path cannot be written safely (a '%' on Windows): a command of
// the store's own form names an older copy, which the menu would go on
// running. It is removed and the user told once; anything else stays.
TEST(ExplorerMenuInstaller, AnOlderCopysCommandIsRemovedWhenThisOneCannotBeRegistered) {
  struct Case {
    const char* what;
    FakeMenuStore::Kind kind;
    std::string value;
    bool removed;
  } cases[] = {
      {"an older copy's command", FakeMenuStore::Kind::Text, "\"C:\\Old\\sonaudit.exe\" \"%1\"", true},
      {"another name's", FakeMenuStore::Kind::Text, "\"D:\\Tools\\sonaudit-1.0.exe\" \"%1\"", true},
      {"someone else's command", FakeMenuStore::Kind::Text, "notepad.exe \"%1\"", false},
      {"an empty value", FakeMenuStore::Kind::Text, "", false},
      {"no value", FakeMenuStore::Kind::Missing, "", false},
      {"a value of another type", FakeMenuStore::Kind::OtherType, "\"C:\\Old\\sonaudit.exe\" \"%1\"", false},
  };
  for (const Case& c : cases) {
    FakeMenuStore store;
    store.pathRegistrable = false;
    store.kind = c.kind;
    store.value = c.value;
    ExplorerMenuInstaller::Install(store);
    EXPECT_TRUE(store.writes.empty()) << c.what;
    EXPECT_EQ(c.removed, !store.removals.empty()) << c.what;
    ASSERT_EQ(c.removed ? 1u : 0u, store.notices.size()) << c.what;
    if (c.removed) {
      EXPECT_EQ(ExplorerMenuInstaller::kRemovedText, store.notices[0].text) << c.what;
    } else {
      EXPECT_EQ(c.value, store.value) << c.what;
    }
    EXPECT_FALSE(store.open) << c.what;

    // The next start finds nothing of ours and says nothing.
    ExplorerMenuInstaller::Install(store);
    EXPECT_EQ(c.removed ? 1u : 0u, store.notices.size()) << c.what;
  }

  // On Linux the notice names the entry among the others.
  FakeMenuStore menus;
  menus.storeKind = MenuStore::Kind::FileManagerMenu;
  menus.placement = "Dolphin: right-click a folder -> Sonaudit";
  menus.pathRegistrable = false;
  menus.kind = FakeMenuStore::Kind::Text;
  menus.value = "\"/old/sonaudit\" \"%1\"";
  ExplorerMenuInstaller::Install(menus);
  ASSERT_EQ(1u, menus.notices.size());
  EXPECT_EQ(std::string(ExplorerMenuInstaller::kRemovedMenusText) + "  - " + menus.placement + "\n" +
                ExplorerMenuInstaller::kMenusClosingText,
            menus.notices[0].text);
}

}  // namespace
