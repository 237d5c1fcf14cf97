#include "check/piece_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "check/device_turns.h"
#include "common/fake_device.h"

namespace {

constexpr size_t kPiece = 64 * 1024;
constexpr uint64_t kFileSize = 200000;  // three pieces and a short fourth

std::string Bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u + seed) >> 13);
  return bytes;
}

// One step of a reader's requests: a seek when seekTo is set, else a read.
struct Step {
  int64_t seekTo;
  size_t read;
};
Step SeekTo(uint64_t offset) { return Step{static_cast<int64_t>(offset), 0}; }
Step ReadOf(size_t length) { return Step{-1, length}; }

// What a reader answered to a step, to compare with the file's own answers.
struct Answer {
  bool ok;
  std::string bytes;
  std::string message;
  bool operator==(const Answer& other) const {
    return ok == other.ok && bytes == other.bytes && message == other.message;
  }
};

std::vector<Answer> Answers(ReadableFile& file, const std::vector<Step>& steps) {
  std::vector<Answer> answers;
  for (const Step& step : steps) {
    if (step.seekTo >= 0) {
      file.Seek(static_cast<uint64_t>(step.seekTo));
      continue;
    }
    std::string bytes(step.read, '\0');
    size_t count = 0;
    std::string message;
    const bool ok = file.Read(&bytes[0], step.read, &count, &message);
    answers.push_back(Answer{ok, ok ? bytes.substr(0, count) : std::string(), message});
  }
  return answers;
}

// The library's requests as it makes them: a block header, then the block,
// through to the end of the file.
std::vector<Step> HeadersAndBlocks(uint64_t from, uint64_t to) {
  std::vector<Step> steps;
  for (uint64_t at = from; at < to; at += 32 + 4000) {
    steps.push_back(ReadOf(32));
    steps.push_back(ReadOf(4000));
  }
  return steps;
}

class PieceReaderTest : public testing::Test {
 protected:
  std::unique_ptr<ReadableFile> Reader(const std::string& name, const FakeReadableFile::Fault& fault = {},
                                       const void* owner = nullptr, size_t piece = kPiece) {
    return std::unique_ptr<ReadableFile>(
        new PieceReader(device.Open(name, bytes, fault), turns, owner != nullptr ? owner : this, piece, Memory()));
  }
  // Another check with a file open on the device: a reader is no longer alone.
  std::unique_ptr<ReadableFile> Company() { return Reader("company", {}, &company); }
  std::vector<unsigned char>* Memory() { return &pieces.emplace_back(); }

  std::string bytes = Bytes(kFileSize, 7);
  FakeDevice device{1};
  DeviceTurns turns;
  int company = 0;
  std::list<std::vector<unsigned char>> pieces;  // each reader's
};

// Whatever the requests, a reader in pieces answers as the file itself:
// across piece borders, in requests longer than a piece, at and past the
// file's end, after seeking back (the library reads its final block and
// tags, then the start again).
TEST_F(PieceReaderTest, AnswersEveryRequestAsTheFileItself) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  std::vector<Step> blocks = HeadersAndBlocks(0, kFileSize + 5000);
  std::vector<Step> seeksBack = {ReadOf(100000), SeekTo(kFileSize - 1000), ReadOf(1000), SeekTo(10), ReadOf(500),
                                 SeekTo(kPiece - 3), ReadOf(6), SeekTo(kFileSize - 40000), ReadOf(32), SeekTo(0),
                                 ReadOf(32)};
  const std::vector<Case> cases = {
      {"blocks through to the end", blocks},
      {"a request longer than a piece", {ReadOf(150000), ReadOf(150000), ReadOf(10)}},
      {"at the end and past it", {SeekTo(kFileSize - 10), ReadOf(100), ReadOf(100), SeekTo(kFileSize + 9), ReadOf(1)}},
      {"seeks back", seeksBack},
      {"an empty request", {ReadOf(0), ReadOf(5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReadableFile plain(bytes, {});
    std::unique_ptr<ReadableFile> pieces = Reader(c.name);
    EXPECT_EQ(Answers(plain, c.steps), Answers(*pieces, c.steps));
  }
}

// Beside another check on the device, the disk sees whole pieces, one after
// another, however small the requests; a seek back reads from the piece
// boundary at or before it.
TEST_F(PieceReaderTest, TheDiskReadsWholePieces) {
  std::unique_ptr<ReadableFile> other = Company();
  std::unique_ptr<ReadableFile> reader = Reader("a.wv");
  std::vector<Step> steps = HeadersAndBlocks(0, kFileSize);
  steps.push_back(SeekTo(5000));
  steps.push_back(ReadOf(32));
  Answers(*reader, steps);
  const std::vector<FakeDevice::Access> expected = {
      {"a.wv", 0, kPiece},          {"a.wv", kPiece, kPiece}, {"a.wv", 2 * kPiece, kPiece},
      {"a.wv", 3 * kPiece, kPiece}, {"a.wv", 4096, kPiece},
  };
  EXPECT_EQ(expected, device.Reads());
  EXPECT_TRUE(device.ReadsAhead().empty());
}

// Alone on its device a reader reads short pieces and asks the system to
// read a piece ahead of them, so that the disk works while it decodes.
TEST_F(PieceReaderTest, AReaderAloneAsksThePieceAheadOfTheSystem) {
  const size_t piece = 1 << 20;
  bytes = Bytes(3 * piece, 3);
  std::unique_ptr<ReadableFile> reader = Reader("a.wv", {}, nullptr, piece);
  Answers(*reader, {ReadOf(32)});
  const std::vector<FakeDevice::Access> read = {{"a.wv", 0, 256 * 1024}};
  EXPECT_EQ(read, device.Reads());
  const std::vector<FakeDevice::Access> ahead = {{"a.wv", 256 * 1024, piece}};
  EXPECT_EQ(ahead, device.ReadsAhead());
}

// A piece that fails to read is no fault of the file: each request reads
// its own bytes then, so the requests that touch the bad bytes fail (with
// the system's message, and each sector read alone answers as on the bare
// file: the fault is named at the same sector), and those that do not,
// the later ones of the same piece too, succeed.
TEST_F(PieceReaderTest, AFailedPieceIsReadInItsRequests) {
  FakeReadableFile::Fault fault;
  fault.failFrom = 70000;
  fault.failTo = 70100;
  fault.failMessage = "Input/output error";
  std::vector<Step> sectors = {SeekTo(69000), ReadOf(3000)};
  for (uint64_t sector = 69120; sector < 72000; sector += 512) {
    sectors.push_back(SeekTo(sector));
    sectors.push_back(ReadOf(512));
  }
  std::vector<Step> untouched = HeadersAndBlocks(0, 60000);
  untouched.push_back(SeekTo(70100));
  for (const Step& step : HeadersAndBlocks(70100, kFileSize)) untouched.push_back(step);
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"the request that meets the fault, then each of its sectors", sectors},
      {"requests around the bad bytes, never on them", untouched},
      {"the bad bytes met again after a seek back", {ReadOf(69990), ReadOf(20), SeekTo(0), ReadOf(70050)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReadableFile plain(bytes, fault);
    std::unique_ptr<ReadableFile> pieces = Reader(c.name, fault);
    const std::vector<Answer> expected = Answers(plain, c.steps);
    EXPECT_EQ(expected, Answers(*pieces, c.steps));
  }
}

bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Two checks on one device: while one's piece is read, the other waits
// for its turn and reads only after it.
TEST_F(PieceReaderTest, TwoChecksOnOneDeviceNeverReadAtOnce) {
  int second = 0;
  std::unique_ptr<ReadableFile> a = Reader("a.wv");
  std::unique_ptr<ReadableFile> b = Reader("b.wv", {}, &second);
  device.HoldReads();
  std::thread first([&] { Answers(*a, HeadersAndBlocks(0, kFileSize)); });
  ASSERT_TRUE(device.WaitUntilHeld());
  std::thread other([&] { Answers(*b, HeadersAndBlocks(0, kFileSize)); });
  // Until the other waits for its turn, or (were turns not kept) reads.
  const bool waited = WaitUntil([&] { return turns.Waiting(1) == 1 || device.Reads().size() > 1; });
  const size_t readsWhileHeld = device.Reads().size();
  device.Release();
  first.join();
  other.join();
  ASSERT_TRUE(waited);
  EXPECT_EQ(1u, readsWhileHeld);
  EXPECT_FALSE(device.Overlapped());
  EXPECT_EQ(8u, device.Reads().size());
}

// Checks on two devices read side by side: one device's held read holds up
// nothing on the other.
TEST_F(PieceReaderTest, ChecksOnTwoDevicesReadSideBySide) {
  FakeDevice otherDevice(2);
  int second = 0;
  std::unique_ptr<ReadableFile> a = Reader("a.wv");
  std::unique_ptr<ReadableFile> b(new PieceReader(otherDevice.Open("b.wv", bytes), turns, &second, kPiece, Memory()));
  device.HoldReads();
  std::thread first([&] { Answers(*a, HeadersAndBlocks(0, kFileSize)); });
  ASSERT_TRUE(device.WaitUntilHeld());
  FakeReadableFile plain(bytes, {});
  EXPECT_EQ(Answers(plain, HeadersAndBlocks(0, kFileSize)), Answers(*b, HeadersAndBlocks(0, kFileSize)));
  device.Release();
  first.join();
}

}  // namespace
