/*
 * Checks a string whose copies share one counted buffer until one of them changes, mostly by
 * comparing buffer addresses, share counts and exact capacities, where capacity includes the
 * terminating zero byte. The replaced global operators new and delete count live blocks and can
 * make a chosen allocation throw, which lets the last two tests check for leaks and for an
 * unchanged string after a failure. Both counters are global to the program, so a test that arms a
 * failure has to disarm it before going on to its checks.
 */
#include "support/shared_string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Allocation accounting for the out-of-memory tests: every operator new of
// this test program goes through here. Failure injection is off unless a test
// arms it.
static std::atomic<long> liveAllocations{0};
// Negative means off. A positive number lets that many allocations through, counting down; at 0
// every allocation throws, not just one, until a test sets it back to -1.
static std::atomic<int> allocationsBeforeFailure{-1};

// The library's default array form of new calls this one, so array buffers are counted and made to
// fail too.
void* operator new(size_t size) {
  int left = allocationsBeforeFailure.load();
  if (left == 0) throw std::bad_alloc();
  if (left > 0) allocationsBeforeFailure = left - 1;
  // malloc(0) may return null, which would look like running out of memory, while new must return
  // a real pointer even for size 0.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  // Counted only after success, so an allocation that throws leaves the balance as it was.
  ++liveAllocations;
  return memory;
}

void operator delete(void* memory) noexcept {
  // Deleting null is legal and matches no counted allocation, so it must not lower the count.
  if (memory == nullptr) return;
  --liveAllocations;
  std::free(memory);
}

void operator delete(void* memory, size_t) noexcept { operator delete(memory); }

TEST(SharedStringTest, EmptyStringsHaveAOneByteBuffer) {
  SharedString byDefault;
  SharedString fromNull(nullptr);
  // Looping over pointers avoids copying the strings; a copy would raise the share count to 2.
  for (const SharedString* s : {&byDefault, &fromNull}) {
    EXPECT_EQ(0u, s->Length());
    EXPECT_STREQ("", s->Text());
    EXPECT_EQ(1u, s->Capacity());
    EXPECT_EQ(1, s->ShareCount());
  }
}

TEST(SharedStringTest, ConstructionFromTextFitsExactly) {
  SharedString s("C:/Music");
  EXPECT_STREQ("C:/Music", s.Text());
  EXPECT_EQ(8u, s.Length());
  EXPECT_EQ(9u, s.Capacity());
}

// The string that changes is the one that moves to a new buffer; the other keeps its address and
// becomes sole owner again.
TEST(SharedStringTest, CopySharesUntilTheCopyChanges) {
  SharedString first("abc");
  const char* firstBuffer = first.Text();
  SharedString copy(first);
  EXPECT_EQ(firstBuffer, copy.Text());
  EXPECT_EQ(2, first.ShareCount());

  copy.AppendText("def");
  EXPECT_STREQ("abcdef", copy.Text());
  EXPECT_NE(firstBuffer, copy.Text());
  EXPECT_EQ(1, copy.ShareCount());
  EXPECT_STREQ("abc", first.Text());
  EXPECT_EQ(firstBuffer, first.Text());
  EXPECT_EQ(1, first.ShareCount());
}

TEST(SharedStringTest, ToUpperOnASharedBufferChangesOnlyThatString) {
  // ToUpper holds the lock while the detach inside it takes it again: this
  // also proves the lock re-entrant (it would hang otherwise).
  SharedString first("mixed Case/1.wv");
  SharedString copy(first);
  copy.ToUpper();
  EXPECT_STREQ("MIXED CASE/1.WV", copy.Text());
  EXPECT_STREQ("mixed Case/1.wv", first.Text());
  EXPECT_EQ(1, first.ShareCount());
  EXPECT_EQ(1, copy.ShareCount());
  EXPECT_EQ(copy.Length() + 1, copy.Capacity());
}

// Null, empty text and an empty string must all return before the detach, or the copy would lose
// its sharing for no change.
TEST(SharedStringTest, AppendingNothingLeavesASharedBufferShared) {
  SharedString first("abc");
  SharedString copy(first);
  copy.AppendText(nullptr);
  copy.AppendText("");
  copy.AppendString(SharedString());
  EXPECT_EQ(first.Text(), copy.Text());
  EXPECT_EQ(2, first.ShareCount());
}

TEST(SharedStringTest, AssignSharesAndReleasesTheOldBuffer) {
  SharedString source("source");
  SharedString target("target");
  SharedString targetCopy(target);
  // The target's old buffer still has another holder: its count drops from 2 to 1 and it must not
  // be freed.
  target = source;
  EXPECT_EQ(source.Text(), target.Text());
  EXPECT_EQ(6u, target.Length());
  EXPECT_EQ(2, source.ShareCount());
  EXPECT_EQ(1, targetCopy.ShareCount());
  EXPECT_STREQ("target", targetCopy.Text());
}

TEST(SharedStringTest, SelfAssignmentAndReassignmentChangeNothing) {
  SharedString s("abc");
  SharedString copy(s);
  const SharedString& same = s;
  s.Assign(same);
  EXPECT_STREQ("abc", s.Text());
  EXPECT_EQ(2, s.ShareCount());
  s.Assign(copy);  // already shares it
  EXPECT_EQ(2, s.ShareCount());
  EXPECT_STREQ("abc", s.Text());
}

// The argument points into the very buffer being replaced. Five appended bytes leave a capacity of
// 8, and assigning then trims it to 5 + 1 = 6; when the buffer is shared, the call also ends the
// sharing.
TEST(SharedStringTest, AssignTextWithOwnTextGivesAnExactPrivateBuffer) {
  SharedString grown;
  for (char c : std::string("abcde")) grown.AppendChar(c);
  ASSERT_EQ(8u, grown.Capacity());
  grown.AssignText(grown.Text());
  EXPECT_STREQ("abcde", grown.Text());
  EXPECT_EQ(6u, grown.Capacity());

  SharedString shared(grown);
  shared.AssignText(shared.Text());
  EXPECT_STREQ("abcde", shared.Text());
  EXPECT_EQ(1, shared.ShareCount());
  EXPECT_EQ(1, grown.ShareCount());
  EXPECT_EQ(6u, shared.Capacity());
}

TEST(SharedStringTest, TextsFromInsideTheOwnBufferAreCopiedFirst) {
  // Growing or clearing may free the buffer such a text lies in.
  SharedString assigned("0123456789abcdef/name.wv");
  // Skips the 16 digits and the slash, leaving the 7 bytes of the name.
  assigned.AssignText(assigned.Text() + 17);
  EXPECT_STREQ("name.wv", assigned.Text());
  EXPECT_EQ(7u, assigned.Length());

  SharedString appended("abcdefg");
  appended.AppendText(appended.Text());
  EXPECT_STREQ("abcdefgabcdefg", appended.Text());

  SharedString doubled("xyz");
  doubled.AppendString(doubled);
  EXPECT_STREQ("xyzxyz", doubled.Text());

  SharedString prefixed("0123456789abcdef");
  prefixed.AssignPrefix(3, prefixed.Text() + 10);
  EXPECT_STREQ("abc", prefixed.Text());
}

TEST(SharedStringTest, AssignTextOfNullOrEmptyEmpties) {
  SharedString s("something long enough");
  s.AssignText(nullptr);
  EXPECT_STREQ("", s.Text());
  EXPECT_EQ(1u, s.Capacity());
  // Makes the string non-empty again, so that the next call has something to clear.
  s.AssignText("x");
  s.AssignText("");
  EXPECT_EQ(0u, s.Length());
  EXPECT_EQ(1u, s.Capacity());
}

struct CapacityCase {
  const char* start;
  uint32_t newLength;
  uint32_t capacity;
};

// The bytes needed are the new length plus 1. Capacity doubles until they fit, or halves while
// they fit in half of it: length 2 needs 3, so 16 goes to 8 and 4, but not to 2.
TEST(SharedStringTest, SetLengthMovesCapacityByPowersOfTwo) {
  const CapacityCase cases[] = {
      {"abcd", 12, 20},             // 5 -> 10 -> 20
      {"123456789012345", 2, 4},    // 16 -> 8 -> 4
      {"123456789012345", 9, 16},   // 10 > 16 / 2: kept
      {"123456789012345", 7, 8},    // 8 is not above 16 / 2
      {"123456789012345", 15, 16},  // exact fit: kept
      {"123456789012345", 0, 1},
      {"", 0, 1},
      {"", 1, 2},
  };
  for (const CapacityCase& c : cases) {
    SharedString s(c.start);
    s.SetLength(c.newLength, SharedString::LengthMode::Keep);
    EXPECT_EQ(c.capacity, s.Capacity()) << c.start << " to " << c.newLength;
    EXPECT_EQ(c.newLength, s.Length());
    EXPECT_EQ('\0', s.Text()[s.Length()]);
  }
}

TEST(SharedStringTest, SetLengthKeepsTheTextThatFits) {
  SharedString grown("abcd");
  grown.SetLength(12, SharedString::LengthMode::Keep);
  EXPECT_STREQ("abcd", grown.Text());

  SharedString shrunk("123456789012345");
  shrunk.SetLength(2, SharedString::LengthMode::Keep);
  EXPECT_STREQ("12", shrunk.Text());

  SharedString discarded("123456789012345");
  // Length 9 keeps the capacity at 16, so the old text would still show if discarding did not end
  // it at the first byte.
  discarded.SetLength(9, SharedString::LengthMode::Discard);
  EXPECT_STREQ("", discarded.Text());
}

// Length 15 fits exactly and would keep an unshared buffer's capacity; here sharing alone forces a
// new buffer.
TEST(SharedStringTest, SetLengthAlwaysReplacesASharedBuffer) {
  SharedString s("123456789012345");
  SharedString copy(s);
  s.SetLength(15, SharedString::LengthMode::Keep);
  EXPECT_NE(copy.Text(), s.Text());
  EXPECT_STREQ("123456789012345", s.Text());
  EXPECT_EQ(16u, s.Capacity());
  EXPECT_EQ(1, copy.ShareCount());
}

TEST(SharedStringTest, ClearGivesTheOneByteBuffer) {
  SharedString s("123456789012345");
  s.Clear();
  EXPECT_EQ(0u, s.Length());
  EXPECT_STREQ("", s.Text());
  EXPECT_EQ(1u, s.Capacity());
}

TEST(SharedStringTest, BuildingByteByByteDoublesTheCapacity) {
  SharedString s;
  // The bytes needed after each append are 2, 3, 4, 5 and 6, rounded up by doubling from 1.
  const uint32_t expected[] = {2, 4, 4, 8, 8};
  const char* text = "1,234";
  for (int i = 0; i < 5; ++i) {
    s.AppendChar(text[i]);
    EXPECT_EQ(expected[i], s.Capacity()) << "after byte " << i;
  }
  EXPECT_STREQ("1,234", s.Text());
  EXPECT_EQ(5u, s.Length());
}

TEST(SharedStringTest, AssignPrefixNeverReadsPastTheText) {
  SharedString s;
  s.AssignPrefix(3, "abcdef");
  EXPECT_STREQ("abc", s.Text());
  s.AssignPrefix(10, "xy");
  EXPECT_STREQ("xy", s.Text());
  EXPECT_EQ(2u, s.Length());
  s.AssignPrefix(4, nullptr);
  EXPECT_EQ(0u, s.Length());
}

struct SplitCase {
  const char* path;
  const char* folder;
  const char* name;
};

// The separator itself goes to neither part, except that a leading one with nothing before it
// stays as the folder "/". Without a separator the folder is empty.
TEST(SharedStringTest, SplitPathCutsAtTheLastSeparator) {
  const SplitCase cases[] = {
      {"/music/a.wv", "/music", "a.wv"},
      {"C:/a.wv", "C:", "a.wv"},
      {"/a.wv", "/", "a.wv"},
      {"a.wv", "", "a.wv"},
      {"/music/", "/music", ""},
      {"/", "/", ""},
      {"/a/b\\c.wv", "/a", "b\\c.wv"},  // a backslash is an ordinary byte here
      {"/Mus\xC3\xAD" "ca/\xE2\x99\xAB.wv", "/Mus\xC3\xAD" "ca", "\xE2\x99\xAB.wv"},
  };
  for (const SplitCase& c : cases) {
    // Old contents show that an empty part is really assigned, not skipped.
    SharedString folder("old folder");
    SharedString name("old name");
    SharedString::SplitPath(SharedString(c.path), folder, name);
    EXPECT_STREQ(c.folder, folder.Text()) << c.path;
    EXPECT_STREQ(c.name, name.Text()) << c.path;
    EXPECT_EQ(std::strlen(c.folder), folder.Length()) << c.path;
    EXPECT_STREQ(c.folder, SharedString::FolderPart(SharedString(c.path)).Text());
    EXPECT_STREQ(c.name, SharedString::NamePart(SharedString(c.path)).Text());
  }
}

// Unlike a path without a separator, which empties the folder, an empty source leaves both outputs
// untouched.
TEST(SharedStringTest, SplitPathOfAnEmptySourceAssignsNothing) {
  SharedString folder("kept folder");
  SharedString name("kept name");
  SharedString::SplitPath(SharedString(), folder, name);
  EXPECT_STREQ("kept folder", folder.Text());
  EXPECT_STREQ("kept name", name.Text());
}

// The source doubles as an output, so writing one part must not destroy the text the other is cut
// from; each output takes that role once.
TEST(SharedStringTest, SplitPathIntoItsOwnSource) {
  SharedString path("/music/album/a.wv");
  SharedString name;
  SharedString::SplitPath(path, path, name);
  EXPECT_STREQ("/music/album", path.Text());
  EXPECT_STREQ("a.wv", name.Text());

  SharedString other("/music/b.wv");
  SharedString folder;
  SharedString::SplitPath(other, folder, other);
  EXPECT_STREQ("/music", folder.Text());
  EXPECT_STREQ("b.wv", other.Text());
}

TEST(SharedStringTest, OutOfMemoryLeaksNothing) {
  // Fail the first, second, ... allocation of a run of operations until the
  // run gets through; every attempt must give back all it took.
  bool completed = false;
  for (int allowed = 0; !completed && allowed < 100; ++allowed) {
    // Taken anew for each attempt, while none of its strings exist yet.
    long before = liveAllocations;
    allocationsBeforeFailure = allowed;
    try {
      // All strings live inside the try block, so they are destroyed before the balance is
      // compared, whether or not an allocation threw.
      SharedString built("/music/album/a.wv");
      SharedString copy(built);
      copy.AppendText("/more");
      copy.ToUpper();
      SharedString folder = SharedString::FolderPart(built);
      built.AssignText(folder.Text());
      built.AppendText("-2");
      for (int i = 0; i < 20; ++i) folder.AppendChar('x');
      copy.AssignText(copy.Text());
      completed = true;
    } catch (const std::bad_alloc&) {
    }
    // Disarmed first, because reporting a failed check may itself allocate.
    allocationsBeforeFailure = -1;
    EXPECT_EQ(before, liveAllocations.load()) << "failing allocation " << allowed;
  }
  // Fails if the limit of 100 attempts ran out before one run got through.
  EXPECT_TRUE(completed);
}

// A failed append must change neither text nor length, and the string must still accept the same
// append afterwards.
TEST(SharedStringTest, OutOfMemoryLeavesAppendTargetIntact) {
  SharedString s("abc");
  allocationsBeforeFailure = 0;
  EXPECT_THROW(s.AppendText("def"), std::bad_alloc);
  allocationsBeforeFailure = -1;
  EXPECT_STREQ("abc", s.Text());
  EXPECT_EQ(3u, s.Length());
  s.AppendText("def");
  EXPECT_STREQ("abcdef", s.Text());
}
