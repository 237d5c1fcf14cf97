/*
 * Checks the fake disk itself: its byte limits, its refusals to open, its guarded removal and its
 * answers about temporary folders and drive roots. Files are written through the handle that
 * OpenForWriting returns, and the outcome is read from the disk, which keeps written and committed
 * text apart.
 */
#include "common/fake_file_system.h"

#include <gtest/gtest.h>

// The report's tests lean on these behaviours of the fake, so they are pinned here.

TEST(FakeFileSystem, FailedWriteKeepsWhatFitAndCommitKeepsTheLastGoodState) {
  FakeFileSystem fileSystem;
  // Both limits count the file's bytes in total. The commit at 6 bytes passes and the one at 8
  // fails, so "abcdef" stays the committed text. Of "ijkl" only two bytes fit after those 8, which
  // gives the ten of "abcdefghij".
  fileSystem.FailWritesAfter(10);
  fileSystem.FailCommitsAfter(6);
  std::unique_ptr<WritableFile> file = fileSystem.OpenForWriting("/tmp/report.txt", false);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(1, fileSystem.OpenFileCount());
  EXPECT_TRUE(file->Write("abcdef", 6));
  EXPECT_TRUE(file->Commit());
  EXPECT_TRUE(file->Write("gh", 2));
  EXPECT_FALSE(file->Commit());
  EXPECT_FALSE(file->Write("ijkl", 4));
  EXPECT_FALSE(file->Write("m", 1));  // the disk stays full
  EXPECT_EQ("abcdefghij", fileSystem.Contents("/tmp/report.txt"));
  EXPECT_EQ("abcdef", fileSystem.CommittedContents("/tmp/report.txt"));
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(0, fileSystem.OpenFileCount());
}

TEST(FakeFileSystem, OpeningFollowsTheRulesOfARealDisk) {
  FakeFileSystem fileSystem;
  fileSystem.AddFile("/music/BadFiles.txt", "old");
  fileSystem.AddFolder("/music/folder.txt");
  fileSystem.MakeReadOnly("/cdrom");

  // With true only a new file will do, so an existing one is refused and keeps its text; with
  // false it is opened and emptied.
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/music/BadFiles.txt", true));
  EXPECT_EQ("old", fileSystem.Contents("/music/BadFiles.txt"));
  EXPECT_NE(nullptr, fileSystem.OpenForWriting("/music/BadFiles.txt", false));
  EXPECT_EQ("", fileSystem.Contents("/music/BadFiles.txt"));  // emptied
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/music/folder.txt", false));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/missing/BadFiles.txt", false));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/cdrom/BadFiles.txt", false));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/music/BadFiles.txt/inside", false));

}

TEST(FakeFileSystem, RemoveDeletesOnlyTheFileItCreated) {
  FakeFileSystem fileSystem;
  std::unique_ptr<WritableFile> file = fileSystem.OpenForWriting("/tmp/report.txt", true);
  ASSERT_NE(nullptr, file);
  file->Close();
  fileSystem.ReplaceFile("/tmp/report.txt", "another file");
  EXPECT_FALSE(file->Remove());
  EXPECT_EQ("another file", fileSystem.Contents("/tmp/report.txt"));

  file = fileSystem.OpenForWriting("/tmp/own.txt", true);
  ASSERT_NE(nullptr, file);
  file->Close();
  EXPECT_TRUE(file->Remove());
  EXPECT_EQ(EntryKind::Missing, fileSystem.LookupEntry("/tmp/own.txt"));
  // The file is already gone, so a second removal reports failure.
  EXPECT_FALSE(file->Remove());
}

TEST(FakeFileSystem, TempFolderAndDriveRoots) {
  FakeFileSystem fileSystem;
  std::string folder;
  ASSERT_TRUE(fileSystem.TempFolder(&folder));
  EXPECT_EQ("/tmp", folder);
  EXPECT_EQ(EntryKind::Folder, fileSystem.LookupEntry(folder.c_str()));
  fileSystem.SetTempFolder(nullptr);
  EXPECT_FALSE(fileSystem.TempFolder(&folder));

  fileSystem.AddMount("/media/win");
  EXPECT_TRUE(fileSystem.IsDriveRoot(""));
  EXPECT_TRUE(fileSystem.IsDriveRoot("/media/win"));
  fileSystem.SetCurrentFolder("/media");
  // A relative path is taken from the current folder: "win" in /media is the mount /media/win. The
  // folder that holds the mount is no root itself.
  EXPECT_TRUE(fileSystem.IsDriveRoot("win"));
  EXPECT_FALSE(fileSystem.IsDriveRoot("/media"));
}
