/*
 * Builds lists of named recipes and runs one at a time on an in-memory copy of a WavPack file. The
 * list builders work out cut lengths and slices from the intact bytes, and hand them to lambdas
 * that do nothing until SpoilCopy calls them. SpoilCopy resets the copy's bytes to the intact ones
 * and seeds a new generator, so a result does not depend on which recipes ran before. Block
 * offsets come from the intact file, so they fit the copy just until its bytes move. A recipe
 * returns false before it changes anything, and WriteDamagedCopy puts the result on disk.
 */
#include "e2e/damage_recipes.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

const size_t kBlockHeaderSize = 32;

// Single flips land one in each of these slices of the file, bursts likewise,
// so that the damage is spread from the first block to the trailing tag.
const size_t kFlipSlices = 8;
const size_t kBurstSlices = 4;
// Each of these recipes draws its block at random, so two of them may hit the same one.
const size_t kHeaderFlips = 3;
const size_t kCorrectionFlipSlices = 3;

// The parameters are size_t so that any integer passed in is converted to what %zu and %zx expect.
// Arguments the format does not use are ignored, and text beyond 159 characters is cut off.
std::string Text(const char* format, size_t a, size_t b = 0, size_t c = 0) {
  char text[160];
  snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// A number from 0 to bound - 1. A bound of 0 gives 0 without a draw, which avoids a division by
// zero. The plain remainder gives the same number with every standard library, which
// std::uniform_int_distribution does not promise, so a seed means the same damage everywhere.
size_t Below(DamageRandom& random, size_t bound) {
  return bound == 0 ? 0 : static_cast<size_t>(random() % bound);
}

// From 1 to 255. A mask of 0 would leave the byte as it was, and the recipe would report damage it
// had not done.
unsigned char NonZeroMask(DamageRandom& random) { return static_cast<unsigned char>(1 + random() % 255); }

// Takes one draw per byte, so the count also decides where the generator stands afterwards.
std::string RandomBytes(DamageRandom& random, size_t count) {
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The blocks that carry audio and lie wholly inside the file (a damaged
// source may name sizes beyond its end).
std::vector<BlockSpan> AudioBlocks(const std::vector<BlockSpan>& blocks, size_t fileSize) {
  std::vector<BlockSpan> audio;
  // Blocks with no frames, such as one that holds just the MD5, are left out. A block that ends
  // exactly at the end of the file counts as inside. The order of the input is kept, so front and
  // back are the file's first and last audio blocks.
  for (const BlockSpan& block : blocks)
    if (block.frames > 0 && block.offset + block.size <= fileSize) audio.push_back(block);
  return audio;
}

// The audio block in the middle of the file (not the first, when there are two).
bool MiddleAudioBlock(const std::vector<BlockSpan>& blocks, size_t fileSize, BlockSpan* middle) {
  // The index is size / 2: one block gives 0, two give 1, five give 2.
  const std::vector<BlockSpan> audio = AudioBlocks(blocks, fileSize);
  if (audio.empty()) return false;
  *middle = audio[audio.size() / 2];
  return true;
}

// ---- What is done to one file's bytes ------------------------------------------

// Inverts some bits of one byte in [from, from + length).
std::string FlipInRange(std::string* bytes, size_t from, size_t length, DamageRandom& random) {
  // The byte at from must exist even for a length of 0, because Below then returns 0 and that byte
  // is changed. The position is drawn before the mask; the other order would give different damage
  // for the same seed.
  const size_t at = from + Below(random, length);
  const unsigned char mask = NonZeroMask(random);
  (*bytes)[at] = static_cast<char>((*bytes)[at] ^ mask);
  return Text("byte %zu ^= 0x%02zx", at, mask);
}

// Neighbouring slices share a bound, so together they cover the file even when its size does not
// divide evenly: 1001 bytes in 8 slices end with 875 to 1001. In a file with fewer bytes than
// slices some are empty, but from still lies inside as long as the file has one byte.
std::string FlipInSlice(std::string* bytes, size_t slice, size_t slices, DamageRandom& random) {
  const size_t from = bytes->size() * slice / slices;
  const size_t to = bytes->size() * (slice + 1) / slices;
  return FlipInRange(bytes, from, to - from, random);
}

// 2 to 64 bytes in a row, each changed.
std::string BurstInSlice(std::string* bytes, size_t slice, size_t slices, DamageRandom& random) {
  const size_t from = bytes->size() * slice / slices;
  const size_t to = bytes->size() * (slice + 1) / slices;
  const size_t at = from + Below(random, to - from);
  // Below gives 0 to 62, hence 2 to 64 bytes, shortened at the end of the file: a burst at 990 of
  // 1000 bytes has at most 10. The slice limits just the start, so a burst may run on into the
  // next one.
  const size_t length = std::min(2 + Below(random, 63), bytes->size() - at);
  // Every byte gets a mask of its own, so none in the run keeps its value.
  for (size_t i = 0; i < length; ++i)
    (*bytes)[at + i] = static_cast<char>((*bytes)[at + i] ^ NonZeroMask(random));
  return Text("bytes %zu to %zu changed", at, at + length - 1);
}

// The range must lie inside the file and hold at least one byte, since the text names its last
// byte. The file keeps its size, so the blocks behind the range stay where they were.
std::string Zero(std::string* bytes, size_t from, size_t length) {
  std::fill(bytes->begin() + from, bytes->begin() + from + length, '\0');
  return Text("bytes %zu to %zu zeroed", from, from + length - 1);
}

// The length must be below the present size, as CutLengths ensures; resize would otherwise pad the
// file with zeros.
std::string Cut(std::string* bytes, size_t length) {
  const size_t was = bytes->size();
  bytes->resize(length);
  return Text("cut to %zu of %zu bytes", length, was);
}

// ---- Recipes -------------------------------------------------------------------

// The part of a copy a recipe works on: the .wv or the .wvc.
enum class Part { Main, Correction };

std::string& BytesOf(DamagedCopy* copy, Part part) { return part == Part::Main ? copy->wv : copy->wvc; }

// These spans describe the intact part. They fit the copy because SpoilCopy starts it from the
// same bytes.
const std::vector<BlockSpan>& BlocksOf(const PristineBytes& pristine, Part part) {
  return part == Part::Main ? pristine.wvBlocks : pristine.wvcBlocks;
}

// The prefix keeps names unique when both parts get the same damage, as with "cut-to-16" and
// "wvc-cut-to-16".
std::string Prefixed(Part part, const std::string& name) { return part == Part::Main ? name : "wvc-" + name; }

typedef std::function<bool(const PristineBytes&, DamageRandom&, DamagedCopy*)> Apply;

// For recipes that ignore the generator. The damage test gives them seed 0 and leaves the seed out
// of their replay line.
DamageRecipe Fixed(const std::string& name, const std::string& kind, Apply apply) {
  return {name, kind, false, apply};
}

// A recipe that draws must be made here: the flag is what makes the damage test derive a seed for
// it and print that seed with a failure.
DamageRecipe Random(const std::string& name, const std::string& kind, Apply apply) {
  return {name, kind, true, apply};
}

// The lengths a part is cut to: inside the first block header, at eighths of
// the file, at the starts of the last blocks, inside the last audio block and
// one byte short of the end.
std::vector<size_t> CutLengths(const std::string& bytes, const std::vector<BlockSpan>& blocks) {
  // Several of the points below can coincide. The set keeps each length once, and the recipe names
  // built from the lengths stay unique.
  std::set<size_t> lengths = {1, 4, 16, kBlockHeaderSize - 1, kBlockHeaderSize, kBlockHeaderSize + 1};
  for (size_t eighth = 1; eighth < 8; ++eighth) lengths.insert(bytes.size() * eighth / 8);
  // The last block may hold no audio. A cut at its start then loses the block but keeps the audio
  // before it.
  if (!blocks.empty()) lengths.insert(blocks.back().offset);
  const std::vector<BlockSpan> audio = AudioBlocks(blocks, bytes.size());
  if (!audio.empty()) {
    // Three cuts around the last audio block: without it, halfway through it, and right behind it,
    // which keeps all the audio and loses whatever follows.
    lengths.insert(audio.back().offset);
    lengths.insert(audio.back().offset + audio.back().size / 2);
    lengths.insert(audio.back().offset + audio.back().size);
  }
  // For an empty part this wraps round to the largest size_t, which the filter below drops.
  lengths.insert(bytes.size() - 1);
  // Kept lengths leave at least one byte and remove at least one. A 20-byte part keeps 1, 4 and 16
  // of the six header lengths and loses 31, 32 and 33.
  std::vector<size_t> kept;
  for (size_t length : lengths)
    if (length > 0 && length < bytes.size()) kept.push_back(length);
  return kept;
}

void AddCuts(Part part, const std::string& bytes, const std::vector<BlockSpan>& blocks,
             std::vector<DamageRecipe>* recipes) {
  // The lengths are worked out while the list is built, and each lambda holds its own by value
  // because it runs long after this loop has ended.
  for (size_t length : CutLengths(bytes, blocks)) {
    recipes->push_back(Fixed(Prefixed(part, Text("cut-to-%zu", length)), Prefixed(part, "cut"),
                             [part, length](const PristineBytes&, DamageRandom&, DamagedCopy* copy) {
                               copy->what = Cut(&BytesOf(copy, part), length);
                               return true;
                             }));
  }
}

// The damage test derives a case's default seed from its name, so renaming a recipe also changes
// the damage it does.
void AddFlips(Part part, size_t slices, std::vector<DamageRecipe>* recipes) {
  for (size_t slice = 0; slice < slices; ++slice) {
    recipes->push_back(
        Random(Prefixed(part, Text("flip-%zu", slice)), Prefixed(part, "flip"),
               [part, slice, slices](const PristineBytes&, DamageRandom& random, DamagedCopy* copy) {
                 copy->what = FlipInSlice(&BytesOf(copy, part), slice, slices, random);
                 return true;
               }));
  }
}

void AddBursts(Part part, size_t slices, std::vector<DamageRecipe>* recipes) {
  for (size_t slice = 0; slice < slices; ++slice) {
    recipes->push_back(
        Random(Prefixed(part, Text("burst-%zu", slice)), Prefixed(part, "burst"),
               [part, slice, slices](const PristineBytes&, DamageRandom& random, DamagedCopy* copy) {
                 copy->what = BurstInSlice(&BytesOf(copy, part), slice, slices, random);
                 return true;
               }));
  }
}

// ---- Whole blocks ----------------------------------------------------------------

// Each spoils one part's bytes, given the blocks of the intact part; false
// when the part has too few blocks.
typedef bool (*BlockDamage)(std::string* bytes, const std::vector<BlockSpan>& blocks, std::string* what);

// A middle block zeroed, header and all.
bool ZeroMiddleBlock(std::string* bytes, const std::vector<BlockSpan>& blocks, std::string* what) {
  BlockSpan block;
  if (!MiddleAudioBlock(blocks, bytes->size(), &block)) return false;
  *what = Zero(bytes, block.offset, block.size);
  return true;
}

// A middle block's audio zeroed behind its intact header.
bool ZeroMiddleAudio(std::string* bytes, const std::vector<BlockSpan>& blocks, std::string* what) {
  // The header still gives the block's length, so the next block can be found. For a block of 500
  // bytes at 1000, bytes 1032 to 1499 are zeroed.
  BlockSpan block;
  if (!MiddleAudioBlock(blocks, bytes->size(), &block)) return false;
  *what = Zero(bytes, block.offset + kBlockHeaderSize, block.size - kBlockHeaderSize);
  return true;
}

// Everything behind the block moves forward by its size, so the spans of later blocks no longer
// fit. The text reads a local copy of the span, which the erase does not touch.
bool DropMiddleBlock(std::string* bytes, const std::vector<BlockSpan>& blocks, std::string* what) {
  BlockSpan block;
  if (!MiddleAudioBlock(blocks, bytes->size(), &block)) return false;
  bytes->erase(block.offset, block.size);
  *what = Text("block at %zu (%zu bytes) dropped", block.offset, block.size);
  return true;
}

// The first block also carries the file's format, its MD5 flag and the
// source file's header: the library starts a file without it at the next
// block and counts its length from there.
bool DropFirstBlock(std::string* bytes, const std::vector<BlockSpan>& blocks, std::string* what) {
  const std::vector<BlockSpan> audio = AudioBlocks(blocks, bytes->size());
  if (audio.empty()) return false;
  bytes->erase(audio[0].offset, audio[0].size);
  *what = Text("first audio block (%zu bytes at %zu) dropped", audio[0].size, audio[0].offset);
  return true;
}

// The counterpart of DropFirstBlock: the header survives, so the format and length it states can
// still be read while the audio behind it is gone.
bool ZeroFirstAudio(std::string* bytes, const std::vector<BlockSpan>& blocks, std::string* what) {
  const std::vector<BlockSpan> audio = AudioBlocks(blocks, bytes->size());
  if (audio.empty()) return false;
  *what = Zero(bytes, audio[0].offset + kBlockHeaderSize, audio[0].size - kBlockHeaderSize);
  return true;
}

// A middle block and the next one change places.
bool SwapMiddleBlocks(std::string* bytes, const std::vector<BlockSpan>& blocks, std::string* what) {
  const std::vector<BlockSpan> audio = AudioBlocks(blocks, bytes->size());
  if (audio.size() < 2) return false;
  // Using size - 1 keeps the second index in range: two blocks give 0 and 1, four give 1 and 2,
  // five give 2 and 3.
  const BlockSpan& first = audio[(audio.size() - 1) / 2];
  const BlockSpan& second = audio[(audio.size() - 1) / 2 + 1];
  const size_t firstEnd = first.offset + first.size;
  // Bytes between the two blocks, such as a block without audio, stay between them. With 50 bytes
  // at 100 and 30 at 160, the new run is 30 + 10 + 50 = 90 bytes and replaces 100 to 189, so the
  // file keeps its size. The blocks must be in file order and must not overlap, or the length of
  // the gap would wrap round.
  const std::string moved = bytes->substr(second.offset, second.size) +
                            bytes->substr(firstEnd, second.offset - firstEnd) +
                            bytes->substr(first.offset, first.size);
  bytes->replace(first.offset, moved.size(), moved);
  *what = Text("blocks at %zu and %zu swapped", first.offset, second.offset);
  return true;
}

// A middle block written twice in a row.
bool RepeatMiddleBlock(std::string* bytes, const std::vector<BlockSpan>& blocks, std::string* what) {
  BlockSpan block;
  if (!MiddleAudioBlock(blocks, bytes->size(), &block)) return false;
  // substr makes a separate copy before the insert moves anything. The file grows by the size of
  // the block.
  bytes->insert(block.offset + block.size, bytes->substr(block.offset, block.size));
  *what = Text("block at %zu (%zu bytes) repeated", block.offset, block.size);
  return true;
}

void AddBlockDamage(Part part, std::vector<DamageRecipe>* recipes) {
  const std::pair<const char*, BlockDamage> damages[] = {
      {"zeroed-block", ZeroMiddleBlock},      {"zeroed-audio", ZeroMiddleAudio},
      {"dropped-block", DropMiddleBlock},     {"dropped-first-block", DropFirstBlock},
      {"zeroed-first-audio", ZeroFirstAudio}, {"swapped-blocks", SwapMiddleBlocks},
      {"repeated-block", RepeatMiddleBlock},
  };
  for (const auto& damage : damages) {
    // Each of these damages occurs once per part, so its name serves as its kind too.
    const std::string name = Prefixed(part, damage.first);
    // The lambda captures this function pointer by value, since the table is a local array that is
    // gone by the time the recipe runs.
    const BlockDamage spoil = damage.second;
    recipes->push_back(
        Fixed(name, name, [part, spoil](const PristineBytes& pristine, DamageRandom&, DamagedCopy* copy) {
          return spoil(&BytesOf(copy, part), BlocksOf(pristine, part), &copy->what);
        }));
  }
}

}  // namespace

std::vector<DamageRecipe> DamageRecipesFor(const PristineBytes& pristine) {
  std::vector<DamageRecipe> recipes;
  // The control case. The damage test checks for the kind "intact" and accepts no reason for
  // listing such a copy when wvunpack passes it.
  recipes.push_back(Fixed("intact", "intact", [](const PristineBytes&, DamageRandom&, DamagedCopy* copy) {
    copy->what = "an unchanged copy";
    return true;
  }));
  AddCuts(Part::Main, pristine.wv, pristine.wvBlocks, &recipes);
  AddFlips(Part::Main, kFlipSlices, &recipes);
  AddBursts(Part::Main, kBurstSlices, &recipes);
  recipes.push_back(Random("flips-scattered", "flips-scattered",
                           [](const PristineBytes&, DamageRandom& random, DamagedCopy* copy) {
                             // 2 to 16 flips, drawn independently over the whole file, so two may
                             // fall on the same byte.
                             const size_t count = 2 + Below(random, 15);
                             for (size_t i = 0; i < count; ++i) {
                               // Relies on an empty text at the start, which SpoilCopy does not
                               // ensure; the caller passes a fresh DamagedCopy.
                               if (!copy->what.empty()) copy->what += ", ";
                               copy->what += FlipInRange(&copy->wv, 0, copy->wv.size(), random);
                             }
                             return true;
                           }));
  // The 32 bytes of a block header say where the block lies in the stream,
  // how long it is, its format and its checksum: few flips land there by chance.
  for (size_t i = 0; i < kHeaderFlips; ++i) {
    recipes.push_back(Random(Text("header-flip-%zu", i), "header-flip",
                             [](const PristineBytes& pristine, DamageRandom& random, DamagedCopy* copy) {
                               if (pristine.wvBlocks.empty()) return false;
                               // The choice covers all blocks, including those without audio. The
                               // block is drawn first, then the byte in its header.
                               const BlockSpan& block =
                                   pristine.wvBlocks[Below(random, pristine.wvBlocks.size())];
                               copy->what = FlipInRange(&copy->wv, block.offset, kBlockHeaderSize, random);
                               return true;
                             }));
  }
  AddBlockDamage(Part::Main, &recipes);
  recipes.push_back(Random("garbage-appended", "garbage-appended",
                           [](const PristineBytes&, DamageRandom& random, DamagedCopy* copy) {
                             // 1 to 4096 bytes, so the file does grow. The intact file stays whole
                             // in front of them.
                             const size_t count = 1 + Below(random, 4096);
                             copy->wv += RandomBytes(random, count);
                             copy->what = Text("%zu random bytes appended", count);
                             return true;
                           }));
  // Everything below works on the .wvc, which a source without a correction file does not have.
  if (!pristine.hasCorrection) return recipes;

  recipes.push_back(
      Fixed("wvc-missing", "wvc-missing", [](const PristineBytes&, DamageRandom&, DamagedCopy* copy) {
        // Clearing the flag is enough: WriteDamagedCopy then writes no .wvc, although the bytes
        // are still in the copy.
        copy->hasCorrection = false;
        copy->what = "no correction file";
        return true;
      }));
  recipes.push_back(
      Fixed("wvc-empty", "wvc-empty", [](const PristineBytes&, DamageRandom&, DamagedCopy* copy) {
        // The flag stays set, so a .wvc of zero length is written, which is a different case from
        // none at all.
        copy->wvc.clear();
        copy->what = "an empty correction file";
        return true;
      }));
  recipes.push_back(Fixed("wvc-foreign", "wvc-foreign",
                          [](const PristineBytes& pristine, DamageRandom&, DamagedCopy* copy) {
                            if (pristine.foreignWvc.empty()) return false;
                            copy->wvc = pristine.foreignWvc;
                            copy->what = "the correction file of another encode";
                            return true;
                          }));
  AddCuts(Part::Correction, pristine.wvc, pristine.wvcBlocks, &recipes);
  AddFlips(Part::Correction, kCorrectionFlipSlices, &recipes);
  // With a single slice the burst can start anywhere in the .wvc.
  AddBursts(Part::Correction, 1, &recipes);
  AddBlockDamage(Part::Correction, &recipes);
  return recipes;
}

// These recipes replace just the .wv; a correction file stays as the source had it. Those that
// need a real header take it from pristine when they run.
std::vector<DamageRecipe> NotWavPackRecipes() {
  std::vector<DamageRecipe> recipes;
  recipes.push_back(Fixed("empty", "empty", [](const PristineBytes&, DamageRandom&, DamagedCopy* copy) {
    copy->wv.clear();
    copy->what = "no bytes at all";
    return true;
  }));
  // 1 and 31 bytes are too short for a block header, and 32 is exactly one. Declaring size as
  // size_t converts the list's ints to what Text expects.
  for (size_t size : {1, 31, 32, 4096, 100000}) {
    recipes.push_back(Random(Text("random-%zu", size), "random",
                             [size](const PristineBytes&, DamageRandom& random, DamagedCopy* copy) {
                               copy->wv = RandomBytes(random, size);
                               copy->what = Text("%zu random bytes", size);
                               return true;
                             }));
  }
  recipes.push_back(Fixed("zeros", "zeros", [](const PristineBytes&, DamageRandom&, DamagedCopy* copy) {
    copy->wv = std::string(65536, '\0');
    copy->what = "65,536 zero bytes";
    return true;
  }));
  recipes.push_back(Fixed("text", "text", [](const PristineBytes&, DamageRandom&, DamagedCopy* copy) {
    copy->wv = "Track list\r\n1. Overture\r\n2. Finale\r\n";
    copy->what = "a text file";
    return true;
  }));
  recipes.push_back(Fixed("text-long", "text", [](const PristineBytes&, DamageRandom&, DamagedCopy* copy) {
    // The copy starts as the intact file, so it must be emptied before lines are appended. The
    // 2000 lines of 40 bytes make 80,000 bytes, with the magic at every 40th.
    copy->wv.clear();
    for (int line = 0; line < 2000; ++line) copy->wv += "wvpk is how every WavPack block starts.\n";
    copy->what = "a text file full of the block magic";
    return true;
  }));
  recipes.push_back(Random("magic-then-random", "magic-then-random",
                           [](const PristineBytes&, DamageRandom& random, DamagedCopy* copy) {
                             // 0 to 8191 bytes, so the file can be the four magic bytes alone.
                             const size_t count = Below(random, 8192);
                             copy->wv = "wvpk" + RandomBytes(random, count);
                             copy->what = Text("\"wvpk\" and %zu random bytes", count);
                             return true;
                           }));
  // A real first block header (format, length, flags) with noise for a body,
  // at several lengths.
  for (size_t i = 0; i < 3; ++i) {
    recipes.push_back(Random(Text("header-then-random-%zu", i), "header-then-random",
                             [](const PristineBytes& pristine, DamageRandom& random, DamagedCopy* copy) {
                               if (pristine.wvBlocks.empty()) return false;
                               // Up to just under twice the block's size, so the noise may fall
                               // short of the length the header states or run past it. For a block
                               // of 1000 bytes, 968 would fill it and the count goes from 0 to
                               // 1999.
                               const size_t count = Below(random, 2 * pristine.wvBlocks[0].size);
                               copy->wv =
                                   pristine.wv.substr(0, kBlockHeaderSize) + RandomBytes(random, count);
                               copy->what = Text("the first block header and %zu random bytes", count);
                               return true;
                             }));
  }
  // A first block whose header promises more than the file holds, or the
  // largest size a header can name.
  recipes.push_back(Fixed("header-only", "header-only",
                          [](const PristineBytes& pristine, DamageRandom&, DamagedCopy* copy) {
                            copy->wv = pristine.wv.substr(0, kBlockHeaderSize);
                            copy->what = "the first block header alone";
                            return true;
                          }));
  recipes.push_back(Fixed("header-huge-size", "header-huge-size",
                          [](const PristineBytes& pristine, DamageRandom&, DamagedCopy* copy) {
                            copy->wv = pristine.wv;
                            // Bytes 4 to 7 hold the size field, right behind the four magic bytes.
                            // Everything else in the file stays intact, and the source must have
                            // at least eight bytes.
                            for (size_t i = 4; i < 8; ++i) copy->wv[i] = static_cast<char>(0xFF);
                            copy->what = "a first block header whose size field is 0xFFFFFFFF";
                            return true;
                          }));
  return recipes;
}

PristineBytes PristineBytesOf(const PristineSource& source) {
  PristineBytes pristine;
  pristine.wv = ReadWholeFile(source.wvPath);
  pristine.wvBlocks = FindBlocks(source.wvPath);
  // Decided by the path and not by the content, so a correction file with no bytes still counts as
  // present.
  pristine.hasCorrection = !source.correctionPath.empty();
  if (pristine.hasCorrection) {
    pristine.wvc = ReadWholeFile(source.correctionPath);
    pristine.wvcBlocks = FindBlocks(source.correctionPath);
  }
  // Without a path foreignWvc stays empty, and the "wvc-foreign" recipe then returns false.
  if (!source.foreignCorrectionPath.empty())
    pristine.foreignWvc = ReadWholeFile(source.foreignCorrectionPath);
  return pristine;
}

// On false the copy still holds the intact bytes, so the caller must not count it as damaged; the
// damage test skips it.
bool SpoilCopy(const PristineBytes& pristine, const DamageRecipe& recipe, uint32_t seed, DamagedCopy* copy) {
  DamageRandom random(seed);
  copy->wv = pristine.wv;
  copy->hasCorrection = pristine.hasCorrection;
  copy->wvc = pristine.wvc;
  return recipe.apply(pristine, random, copy);
}

// Adding "c" turns "x.wv" into "x.wvc", the name under which WavPack looks for a correction file
// beside the main one.
void WriteDamagedCopy(const DamagedCopy& copy, const std::string& path) {
  WriteWholeFile(path, copy.wv);
  if (copy.hasCorrection) WriteWholeFile(path + "c", copy.wvc);
}
