/*
 * Feeds hand-filled findings to the functions that turn them into reasons, then compares the kind,
 * the worded lines and the raw figures of what comes back. The cases of a checked file start from
 * one sound set of findings and spoil a few fields, so a reason that appears can be traced to the
 * field changed. Order is tested apart from wording, with several faults set at once. Files that
 * never opened, invalid paths and unread folders have their own functions, each giving a single
 * reason.
 */
#include "log/report_reasons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Decoded and declared frames agree at 1000 and no fault is set here, so a test has to set
// whatever it wants reported.
FileFindings CheckedFile() {
  FileFindings findings;
  findings.opened = true;
  findings.version = 4;
  findings.channels = 2;
  findings.countKnown = true;
  findings.totalFrames = 1000;
  findings.decodedFrames = 1000;
  return findings;
}

// Comparing the whole list of kinds also catches a reason too many or one missing, which looking
// at single positions would not.
std::vector<ReasonKind> KindsOf(const std::vector<Reason>& reasons) {
  std::vector<ReasonKind> kinds;
  for (const Reason& reason : reasons) kinds.push_back(reason.kind);
  return kinds;
}

// The bar closes each line, so where the lines break is part of the comparison: lines "a" and "b"
// give "a|b|".
std::string TextOf(const Reason& reason) {
  std::string text;
  for (const ReasonLine& line : reason.lines) text += line.Text() + "|";
  return text;
}

}  // namespace

// Each reason's kind, words and the figures behind them come from one
// place, whatever form the result takes.
TEST(ReportReasons, EachFindingGivesItsKindWordsAndFigures) {
  FileFindings frames = CheckedFile();
  frames.decodedFrames = 1200;
  // Too large for 32 bits: cut to that width it would read 705,032,704, in the text and in the
  // figures.
  frames.totalFrames = 5000000000ULL;
  Reason reason = ReasonsOfCheck(frames).at(0);
  EXPECT_EQ(reason.kind, ReasonKind::FrameCount);
  EXPECT_EQ(TextOf(reason), "file smaller than expected  (1,200 < 5,000,000,000 frames).|");
  EXPECT_EQ(reason.lines[0].detail, "(1,200 < 5,000,000,000 frames).");
  EXPECT_EQ(reason.figures.decodedFrames, 1200u);
  EXPECT_EQ(reason.figures.declaredFrames, 5000000000ULL);

  FileFindings blocks = CheckedFile();
  blocks.crcErrors = 3;
  reason = ReasonsOfCheck(blocks).at(0);
  EXPECT_EQ(reason.kind, ReasonKind::BadBlocks);
  EXPECT_EQ(TextOf(reason), "file has 3 bad blocks.|");
  EXPECT_EQ(reason.figures.badBlocks, 3);

  FileFindings sum = CheckedFile();
  sum.md5Mismatch = true;
  strcpy(sum.md5Line, " md5: 0123456789abcdef0123456789abcdef");
  strcpy(sum.dataLine, "data: fedcba9876543210fedcba9876543210");
  reason = ReasonsOfCheck(sum).at(0);
  EXPECT_EQ(reason.kind, ReasonKind::SumMismatch);
  // Each sum line comes out with one more leading space than it was given, while the figures keep
  // just the 32 digits after the label.
  EXPECT_EQ(TextOf(reason),
            "  md5: 0123456789abcdef0123456789abcdef| data: fedcba9876543210fedcba9876543210|"
            "Data didn't match stored MD5 hash.|");
  EXPECT_EQ(reason.figures.storedMd5, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(reason.figures.computedMd5, "fedcba9876543210fedcba9876543210");

  FileFindings fault = CheckedFile();
  fault.fault = {DiskFault::Kind::ReadFailed, true, 123456, "Input/output error"};
  reason = ReasonsOfCheck(fault).at(0);
  EXPECT_EQ(reason.kind, ReasonKind::ReadFailed);
  EXPECT_EQ(TextOf(reason), "disk read error at byte 123,456 of the correction file (\"Input/output error\").|");
  EXPECT_EQ(reason.figures.offset, 123456u);
  EXPECT_TRUE(reason.figures.inCorrectionFile);
  EXPECT_EQ(reason.figures.message, "Input/output error");

  FileFindings pair = CheckedFile();
  pair.crcErrors = 1;
  pair.correctionFile = "/music/Track.WVC";
  pair.alone = FileFindings::Alone::Passed;
  // The bad block takes position 0, so the verdict on the pair is at 1.
  reason = ReasonsOfCheck(pair).at(1);
  EXPECT_EQ(reason.kind, ReasonKind::CorrectionDamaged);
  // The figure holds the name without its folder, in its original case.
  EXPECT_EQ(reason.figures.correctionFile, "Track.WVC");
}

// The report's order: a disk fault or unusable channels end the list; the
// pair's verdict comes last.
TEST(ReportReasons, ReasonsComeInTheReportsOrder) {
  FileFindings every = CheckedFile();
  every.decodedFrames = 999;
  every.crcErrors = 1;
  every.md5Unreadable = true;
  every.alone = FileFindings::Alone::Failed;
  EXPECT_EQ(KindsOf(ReasonsOfCheck(every)), (std::vector<ReasonKind>{ReasonKind::FrameCount, ReasonKind::BadBlocks,
                                                                     ReasonKind::SumUnreadable, ReasonKind::WvDamaged}));
  FileFindings channels = every;
  // The frame, block and sum faults copied from above are still set, yet none is listed.
  channels.channels = 0;
  EXPECT_EQ(KindsOf(ReasonsOfCheck(channels)), (std::vector<ReasonKind>{ReasonKind::NoChannels, ReasonKind::WvDamaged}));
  FileFindings fault = every;
  // Copied from the first set, so its channels are still valid and the fault alone shortens the
  // list.
  fault.fault = {DiskFault::Kind::CorrectionUnusable, false, 0, "wrong file"};
  EXPECT_EQ(KindsOf(ReasonsOfCheck(fault)),
            (std::vector<ReasonKind>{ReasonKind::CorrectionUnusable, ReasonKind::WvDamaged}));
}

TEST(ReportReasons, WhatWasNeverCheckedHasOneReason) {
  FileFindings unopened;
  unopened.openError = "not a valid WavPack file";
  Reason reason = ReasonOfOpenFailure(unopened);
  EXPECT_EQ(reason.kind, ReasonKind::OpenFailed);
  EXPECT_EQ(TextOf(reason), "couldn't open (\"not a valid WavPack file\").|");
  EXPECT_EQ(reason.figures.message, "not a valid WavPack file");

  EXPECT_EQ(TextOf(InvalidPathReason()), "invalid path: nothing by that name.|");
  reason = UnreadFolderReason("Permission denied");
  EXPECT_EQ(reason.kind, ReasonKind::FolderUnread);
  EXPECT_EQ(TextOf(reason), "couldn't read folder (\"Permission denied\").|");
  EXPECT_EQ(reason.figures.message, "Permission denied");
}
