#include "common/fake_file_system.h"

#include <gtest/gtest.h>

// The report's tests lean on these behaviours of the fake, so they are pinned here.

TEST(FakeFileSystem, FailedWriteKeepsWhatFitAndCommitKeepsTheLastGoodState) {
  FakeFileSystem fileSystem;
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

  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/music/BadFiles.txt", true));
  EXPECT_EQ("old", fileSystem.Contents("/music/BadFiles.txt"));
  EXPECT_NE(nullptr, fileSystem.OpenForWriting("/music/BadFiles.txt", false));
  EXPECT_EQ("", fileSystem.Contents("/music/BadFiles.txt"));  // emptied
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/music/folder.txt", false));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/missing/BadFiles.txt", false));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/cdrom/BadFiles.txt", false));
  EXPECT_EQ(nullptr, fileSystem.OpenForWriting("/music/BadFiles.txt/inside", false));

  EXPECT_TRUE(fileSystem.RemoveFile("/music/BadFiles.txt"));
  EXPECT_EQ(EntryKind::Missing, fileSystem.LookupEntry("/music/BadFiles.txt"));
  EXPECT_FALSE(fileSystem.RemoveFile("/music/folder.txt"));
}

TEST(FakeFileSystem, TempFolderAndDriveRoots) {
  FakeFileSystem fileSystem;
  char buffer[64];
  ASSERT_TRUE(fileSystem.TempFolder(buffer, sizeof buffer));
  EXPECT_STREQ("/tmp", buffer);
  EXPECT_EQ(EntryKind::Folder, fileSystem.LookupEntry(buffer));
  fileSystem.SetTempFolder(nullptr);
  EXPECT_FALSE(fileSystem.TempFolder(buffer, sizeof buffer));

  fileSystem.AddMount("/media/win");
  EXPECT_TRUE(fileSystem.IsDriveRoot(""));
  EXPECT_TRUE(fileSystem.IsDriveRoot("/media/win"));
  fileSystem.SetCurrentFolder("/media");
  EXPECT_TRUE(fileSystem.IsDriveRoot("win"));
  EXPECT_FALSE(fileSystem.IsDriveRoot("/media"));
}
