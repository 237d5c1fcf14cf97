#include "log/bad_files_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/fake_file_system.h"
#include "common/recording_console.h"
#include "common/recording_shell.h"
#include "log/console_style.h"

namespace {

// Beside the target an earlier report is overwritten; in the temporary folder it would be kept and
// the next name tried.
TEST(BadFilesReport, IsCreatedBesideTheTargetAndEmptied) {
  FakeFileSystem disk;
  disk.AddFile("/music/BadFiles.txt", "an old report");
  BadFilesReport report(disk);
  ASSERT_TRUE(report.Open("/music"));
  EXPECT_STREQ(report.Path(), "/music/BadFiles.txt");
  EXPECT_EQ(disk.Contents("/music/BadFiles.txt"), "");
}

// The empty text is still a folder: joined with "/BadFiles.txt" it gives a path at the root. Taken
// for no folder, as nullptr is, it would send the report to the temporary folder.
TEST(BadFilesReport, RootTargetWritesAtTheRoot) {
  FakeFileSystem disk;
  BadFilesReport report(disk);
  ASSERT_TRUE(report.Open(""));  // "/" normalises to the empty text
  EXPECT_STREQ(report.Path(), "/BadFiles.txt");
}

TEST(BadFilesReport, FallsBackToAFreeNameInTheTemporaryFolder) {
  // The first name tried has no number and the numbers start at 0, so with three names taken the
  // fourth try is TEMP_BadFiles-2.txt.
  struct Case {
    const char* name;
    std::vector<const char*> takenFiles;
    const char* expected;
  } cases[] = {
      {"first choice", {}, "/tmp/TEMP_BadFiles.txt"},
      {"earlier report kept", {"/tmp/TEMP_BadFiles.txt"}, "/tmp/TEMP_BadFiles-0.txt"},
      {"several kept",
       {"/tmp/TEMP_BadFiles.txt", "/tmp/TEMP_BadFiles-0.txt", "/tmp/TEMP_BadFiles-1.txt"},
       "/tmp/TEMP_BadFiles-2.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem disk;
    disk.AddFolder("/music");
    disk.MakeReadOnly("/music");
    for (const char* taken : c.takenFiles) disk.AddFile(taken, "kept");
    BadFilesReport report(disk);
    ASSERT_TRUE(report.Open("/music"));
    EXPECT_STREQ(report.Path(), c.expected);
    // Opening a taken name and emptying it would also give a usable report, but at the cost of an
    // earlier one, so the old text is checked as well as the new path.
    for (const char* taken : c.takenFiles) EXPECT_EQ(disk.Contents(taken), "kept");
  }
}

TEST(BadFilesReport, WithoutAFolderReportsInTheTemporaryFolder) {
  FakeFileSystem disk;
  disk.AddFile("/music/a.wv");
  BadFilesReport report(disk);
  // /music could be written to, yet nothing is tried there: nullptr goes straight to the temporary
  // folder. As no place refused, the list of refusals stays empty.
  ASSERT_TRUE(report.Open(nullptr));
  EXPECT_STREQ(report.Path(), "/tmp/TEMP_BadFiles.txt");
  EXPECT_TRUE(report.Refusals().empty());
}

// In a shared temporary folder anyone can make a folder of the report's
// name: it blocks nothing, the next name is taken.
TEST(BadFilesReport, AFolderInTheWayIsPassedBy) {
  FakeFileSystem disk;
  disk.AddFolder("/music");
  disk.MakeReadOnly("/music");
  disk.AddFolder("/tmp/TEMP_BadFiles.txt");
  disk.AddFolder("/tmp/TEMP_BadFiles-0.txt");
  BadFilesReport report(disk);
  ASSERT_TRUE(report.Open("/music"));
  EXPECT_STREQ(report.Path(), "/tmp/TEMP_BadFiles-1.txt");
  EXPECT_EQ(disk.LookupEntry("/tmp/TEMP_BadFiles.txt"), EntryKind::Folder);
}

// Each place tried is named with the system's reason: the folder's, then
// the temporary folder's (whose name taken by a file is no refusal).
TEST(BadFilesReport, AFailedOpenNamesEachPlaceTriedWithItsReason) {
  using Refusals = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    const char* folder;
    bool noTemporaryFolder;
    Refusals expected;
  } cases[] = {
      {"both read-only", "/music", false,
       {{"/music/BadFiles.txt", "Permission denied"}, {"/tmp/TEMP_BadFiles-0.txt", "Permission denied"}}},
      {"folder gone", "/gone", false,
       {{"/gone/BadFiles.txt", "No such file or directory"}, {"/tmp/TEMP_BadFiles-0.txt", "Permission denied"}}},
      {"a single file's", nullptr, false, {{"/tmp/TEMP_BadFiles-0.txt", "Permission denied"}}},
      {"no temporary folder", "/music", true,
       {{"/music/BadFiles.txt", "Permission denied"}, {"", "no temporary folder"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem disk;
    disk.AddFolder("/music");
    disk.MakeReadOnly("/music");
    // The taken name moves the search on to TEMP_BadFiles-0.txt, and there the read-only folder
    // refuses. That refusal ends the search, so the expected lists hold one entry for the
    // temporary folder and no -1.
    disk.AddFile("/tmp/TEMP_BadFiles.txt", "kept");
    disk.MakeReadOnly("/tmp");
    // Without a temporary folder there is no path to name, so the refusal carries an empty path
    // and only the reason.
    if (c.noTemporaryFolder) disk.SetTempFolder(nullptr);
    BadFilesReport report(disk);
    EXPECT_FALSE(report.Open(c.folder));
    Refusals refusals;
    // Copied into pairs so that one comparison covers paths, reasons and their order.
    for (const BadFilesReport::Refusal& refusal : report.Refusals()) refusals.push_back({refusal.path, refusal.reason});
    EXPECT_EQ(refusals, c.expected);
  }
}

// An interruption removes the report while it is empty, in either place,
// and keeps it from its first byte on.
TEST(BadFilesReport, IsRemovedOnInterruptionOnlyWhileEmpty) {
  for (bool readOnlyFolder : {false, true}) {
    SCOPED_TRACE(readOnlyFolder ? "in the temporary folder" : "beside the target");
    FakeFileSystem disk;
    disk.AddFolder("/music");
    if (readOnlyFolder) disk.MakeReadOnly("/music");
    BadFilesReport report(disk);
    ASSERT_TRUE(report.Open("/music"));
    EXPECT_TRUE(disk.RemovedOnInterruption(report.Path()));
    // The write alone must end the removal on interruption: no flush comes between it and the next
    // check.
    ASSERT_TRUE(report.Write("%s\n", "/music/a.wv"));
    EXPECT_FALSE(disk.RemovedOnInterruption(report.Path()));
  }
}

// The Linux build's text form: a line feed alone, so that `while read`
// gets the names without a carriage return.
TEST(BadFilesReport, LinesEndInTheLinuxTextForm) {
  FakeFileSystem disk;
  disk.AddFolder("/music");
  BadFilesReport report(disk);
  ASSERT_TRUE(report.Open("/music"));
  ASSERT_TRUE(report.Write("%s\n# file has %i bad block%s.\n", "/music/a.wv", 1, ""));
  ASSERT_TRUE(report.Flush());
  // The committed text is read, not the written one, so this also shows that Flush commits what
  // Write took.
  EXPECT_EQ(disk.CommittedContents("/music/BadFiles.txt"), "/music/a.wv\n# file has 1 bad block.\n");
}

// An entry is its escaped path, then each line of each reason after "# ",
// every reason committed as it is written.
TEST(BadFilesReport, EntriesAreWrittenAsTheirPathThenEveryReasonLine) {
  FakeFileSystem disk;
  disk.AddFolder("/music");
  BadFilesReport report(disk);
  ASSERT_TRUE(report.Open("/music"));
  const ReportEntry entry{"/music/a\nb.wv",
                          ReportEntry::Kind::File,
                          {{ReasonKind::FrameCount, {{"file smaller than expected  ", "(1 < 2 frames)."}}, {}},
                           {ReasonKind::SumMismatch, {{"  md5: 01", ""}, {" data: 02", ""}, {"no match.", ""}}, {}}}};
  ASSERT_TRUE(report.WriteEntry(entry));
  EXPECT_EQ(disk.CommittedContents("/music/BadFiles.txt"),
            "/music/a\\nb.wv\n# file smaller than expected  (1 < 2 frames).\n#   md5: 01\n#  data: 02\n# no match.\n");
  EXPECT_TRUE(report.HoldsEntry());
  disk.FailWritesAfter(0);
  EXPECT_FALSE(report.WriteEntry(entry));
}

TEST(BadFilesReport, NothingMoreIsWrittenAfterAFailureWhoseReasonIsKept) {
  FakeFileSystem disk;
  disk.AddFolder("/music");
  BadFilesReport report(disk);
  ASSERT_TRUE(report.Open("/music"));
  // Four of the eleven bytes of "first line\n" fit, which leaves "firs" in the file. The calls
  // after that must report failure too, and the reason can still be asked for at the end.
  disk.FailWritesAfter(4);
  EXPECT_FALSE(report.Write("first line\n"));
  EXPECT_FALSE(report.Write("x"));
  EXPECT_FALSE(report.Flush());
  EXPECT_EQ(disk.Contents("/music/BadFiles.txt"), "firs");
  EXPECT_EQ(report.WriteFailure(), "No space left on device");
}

// An entry counts once a commit has taken it to the disk: a report whose
// first write or first commit failed holds none.
TEST(BadFilesReport, HoldsAnEntryOnlyOnceOneIsCommitted) {
  // SIZE_MAX stands for no limit. The entry written below is 12 bytes long, so a limit of 4 makes
  // its write or its commit fail.
  struct Case {
    const char* name;
    size_t writeLimit;
    size_t commitLimit;
    bool holdsEntry;
  } cases[] = {
      {"committed", SIZE_MAX, SIZE_MAX, true},
      {"first write failed", 4, SIZE_MAX, false},
      {"first commit failed", SIZE_MAX, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem disk;
    disk.AddFolder("/music");
    BadFilesReport report(disk);
    ASSERT_TRUE(report.Open("/music"));
    EXPECT_FALSE(report.HoldsEntry());
    // This commit has to come before the limits are set: it must succeed with nothing written and
    // still not count as an entry.
    ASSERT_TRUE(report.Flush());
    EXPECT_FALSE(report.HoldsEntry()) << "a commit of nothing";
    disk.FailWritesAfter(c.writeLimit);
    disk.FailCommitsAfter(c.commitLimit);
    // The results of these two calls differ from case to case and are left unread; only HoldsEntry
    // is judged.
    report.Write("/music/a.wv\n");
    report.Flush();
    EXPECT_EQ(report.HoldsEntry(), c.holdsEntry);
  }
}

TEST(BadFilesReport, RemoveDeletesAndShowNamesTheReport) {
  FakeFileSystem disk;
  disk.AddFolder("/music");
  BadFilesReport report(disk);
  ASSERT_TRUE(report.Open("/music"));
  // The path outlives the closing: both Show and Remove work on the closed report below.
  report.Close();
  RecordingConsole console;
  ConsoleStyle style(console);
  RecordingShell noDesktop;
  report.Show(noDesktop, style);
  EXPECT_EQ(console.Text(), " Report: /music/BadFiles.txt\n");
  // Handed to a desktop, the report is named all the same: a script reads
  // the line, whatever a window shows.
  RecordingShell desktop;
  desktop.hasDesktop = true;
  report.Show(desktop, style);
  EXPECT_EQ(desktop.opened, std::vector<std::string>{"/music/BadFiles.txt"});
  // The console keeps the text of both calls, hence the same line twice.
  EXPECT_EQ(console.Text(), " Report: /music/BadFiles.txt\n Report: /music/BadFiles.txt\n");
  report.Remove();
  EXPECT_EQ(disk.LookupEntry("/music/BadFiles.txt"), EntryKind::Missing);
}

TEST(BadFilesReport, RemoveLeavesAFileThatTookTheNameSince) {
  FakeFileSystem disk;
  disk.AddFolder("/music");
  BadFilesReport report(disk);
  ASSERT_TRUE(report.Open("/music"));
  report.Close();
  // The path stays the same but the file behind it is another, so Remove cannot go by the name
  // alone.
  disk.ReplaceFile("/music/BadFiles.txt", "someone else's");
  report.Remove();
  EXPECT_EQ(disk.Contents("/music/BadFiles.txt"), "someone else's");
}

// Paths past any formatting buffer: every name is whole, so each number is a
// name of its own and the search ends at the first free one.
TEST(BadFilesReport, LongPathsAreJoinedWhole) {
  // "/BadFiles.txt" adds 13 characters, so a folder of 2034 gives a path of 2047, the longest that
  // fits 2048 bytes with its ending zero, and one of 2035 gives the first that does not.
  for (size_t length : {2030u, 2034u, 2035u, 2047u, 2048u, 4090u, 5000u}) {
    SCOPED_TRACE(length);
    const std::string folder = "/" + std::string(length - 1, 'f');
    FakeFileSystem disk;
    disk.AddFolder(folder.c_str());
    BadFilesReport beside(disk);
    ASSERT_TRUE(beside.Open(folder.c_str()));
    EXPECT_EQ(folder + "/BadFiles.txt", beside.Path());
    EXPECT_EQ(disk.LookupEntry((folder + "/BadFiles.txt").c_str()), EntryKind::File);
  }
  // Here a cut path would do more harm than a wrong name. Cut to 2047 characters, a folder of 2034
  // leaves 13 for the name, "/TEMP_BadFile": the number is lost, all tries give the same name and
  // no free one is reached.
  for (size_t length : {2030u, 2034u, 2035u, 2047u, 4090u, 5000u}) {
    SCOPED_TRACE(length);
    const std::string temp = "/" + std::string(length - 1, 't');
    FakeFileSystem disk;
    disk.AddFolder("/music");
    disk.MakeReadOnly("/music");
    disk.SetTempFolder(temp.c_str());
    disk.AddFile((temp + "/TEMP_BadFiles.txt").c_str(), "kept");
    disk.AddFile((temp + "/TEMP_BadFiles-0.txt").c_str(), "kept");
    BadFilesReport report(disk);
    ASSERT_TRUE(report.Open("/music"));
    EXPECT_EQ(temp + "/TEMP_BadFiles-1.txt", report.Path());
    EXPECT_EQ(disk.Contents((temp + "/TEMP_BadFiles.txt").c_str()), "kept");
    EXPECT_EQ(disk.Contents((temp + "/TEMP_BadFiles-0.txt").c_str()), "kept");
  }
}

}  // namespace
