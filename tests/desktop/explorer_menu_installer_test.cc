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

// On Linux one notice names each file manager's entry that was added or
// updated, in the words of its desktop, and never speaks of Explorer.
TEST(ExplorerMenuInstaller, FileManagerMenusAreToldInOneNoticeNamingEach) {
  FakeMenuStore store;
  store.storeKind = MenuStore::Kind::FileManagerMenu;
  store.placement = "Dolphin: right-click a folder -> Sonaudit";
  FakeMenuStore scripts;
  scripts.placement = "Caja: right-click a folder -> Scripts -> Sonaudit";
  FakeMenuStore refused;  // a path its format cannot carry: nothing written, nothing said
  refused.pathRegistrable = false;
  refused.placement = "Nemo: right-click a folder -> Sonaudit";
  FakeMenuStore closed;  // its folder cannot be had
  closed.canOpen = false;
  closed.placement = "Thunar: right-click a folder -> Sonaudit";
  store.otherEntries = {&scripts, &refused, &closed};

  ExplorerMenuInstaller::Install(store);
  ASSERT_EQ(1u, store.notices.size());
  EXPECT_EQ(std::string(ExplorerMenuInstaller::kAddedMenusText) + "  - " + store.placement + "\n  - " +
                scripts.placement + "\n" + ExplorerMenuInstaller::kMenusClosingText,
            store.notices[0].text);
  EXPECT_EQ(std::string::npos, store.notices[0].text.find("Explorer"));
  EXPECT_TRUE(scripts.notices.empty());  // the store tells, not its entries
  EXPECT_TRUE(refused.writes.empty());
  EXPECT_EQ(1, refused.closes);
  EXPECT_FALSE(scripts.open);

  // The program moved: only the entries that changed are named, as updated;
  // one added since (a file manager installed later) as added.
  store.value = "\"/old/sonaudit\" %f";
  scripts.kind = FakeMenuStore::Kind::Missing;
  ExplorerMenuInstaller::Install(store);
  ASSERT_EQ(2u, store.notices.size());
  EXPECT_EQ(std::string(ExplorerMenuInstaller::kAddedMenusText) + "  - " + scripts.placement + "\n" +
                ExplorerMenuInstaller::kUpdatedMenusText + "  - " + store.placement + "\n" +
                ExplorerMenuInstaller::kMenusClosingText,
            store.notices[1].text);

  // Nothing changed: nothing said.
  ExplorerMenuInstaller::Install(store);
  EXPECT_EQ(2u, store.notices.size());
  EXPECT_EQ(2u, scripts.writes.size());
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

// What the next start does with each stored value.
TEST(ExplorerMenuInstaller, RewritesWhateverIsNotByteForByteTheCommand) {
  const std::string command = "\"C:\\Program Files\\Sonaudit\\sonaudit.exe\" \"%1\"";
  enum Told { Nothing, Created, Updated };
  struct Case {
    const char* what;
    FakeMenuStore::Kind kind;
    std::string value;
    Told told;
  } cases[] = {
      {"the same command", FakeMenuStore::Kind::Text, command, Nothing},
      {"another folder", FakeMenuStore::Kind::Text, "\"D:\\Tools\\sonaudit.exe\" \"%1\"", Updated},
      {"another file name", FakeMenuStore::Kind::Text, "\"C:\\Program Files\\Sonaudit\\sonaudit-1.0.exe\" \"%1\"",
       Updated},
      {"only the case differs", FakeMenuStore::Kind::Text, "\"C:\\PROGRAM FILES\\Sonaudit\\sonaudit.exe\" \"%1\"",
       Updated},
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
