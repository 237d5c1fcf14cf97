#pragma once
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/damage_sources.h"

// The ways the damage test spoils a copy of an intact WavPack file. Every
// random choice is drawn from the generator a recipe is given, so one seed
// rebuilds the same damaged file.

// An intact file and where its blocks lie.
struct PristineBytes {
  std::string wv;
  std::vector<BlockSpan> wvBlocks;
  bool hasCorrection = false;
  std::string wvc;
  std::vector<BlockSpan> wvcBlocks;
  std::string foreignWvc;  // another encode's correction file; empty: none
};

// One damaged copy: the .wv, and the .wvc to put beside it.
struct DamagedCopy {
  std::string wv;
  bool hasCorrection = false;
  std::string wvc;
  std::string what;  // what was done, with offsets and lengths
};

typedef std::mt19937 DamageRandom;

struct DamageRecipe {
  std::string name;     // unique among one source's recipes: the damaged file is name + ".wv"
  std::string kind;     // shared by recipes of one sort: "flip", "cut", "wvc-missing", ...
  bool random = false;  // draws on the seeded generator
  // Spoils *copy, which starts as the intact file. False when the file offers
  // nothing to damage this way (too few blocks).
  std::function<bool(const PristineBytes&, DamageRandom&, DamagedCopy*)> apply;
};

// The bytes and blocks of an intact source.
PristineBytes PristineBytesOf(const PristineSource& source);

// The copy a recipe makes of the intact file, its random choices drawn from
// seed; false when the recipe finds nothing to damage.
bool SpoilCopy(const PristineBytes& pristine, const DamageRecipe& recipe, uint32_t seed, DamagedCopy* copy);

// Writes the copy to path (and its correction file, if any, to path + "c").
void WriteDamagedCopy(const DamagedCopy& copy, const std::string& path);

// What is done to every WavPack source: cuts at many points, single and burst
// byte flips spread over the file, whole blocks zeroed, dropped, swapped or
// repeated, garbage appended; for a source with a correction file, the same
// sorts of damage to the .wvc, and the .wvc missing, empty or foreign.
std::vector<DamageRecipe> DamageRecipesFor(const PristineBytes& pristine);

// Files named .wv that hold no WavPack audio: empty, random bytes, text, and
// real block headers followed by noise (taken from pristine).
std::vector<DamageRecipe> NotWavPackRecipes();
