/*
 * Makes the intact files by name. A table, built on first use, pairs each name with a function
 * that writes that file into a given folder; the functions come from three factories, for
 * fixtures, for files encoded by the wavpack tool and for copies of corpus files. Listing the
 * names or asking whether one needs the encoder makes no source file; only MakeDamageSource runs
 * an entry's function.
 */
#include "e2e/damage_sources.h"

#include <dirent.h>
#include <wavpack/wavpack.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

#include "common/audio_source_files.h"
#include "common/shared_corpus.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"

// Half a second of PCM: five blocks of 4,410 frames for each channel pair,
// small enough that hundreds of copies decode in moments.
static const int64_t kFrames = 22050;

// needsEncoder stands apart from make so that a test can skip a source before trying to build it.
struct SourceMaker {
  std::string name;
  bool needsEncoder;
  std::function<PristineSource(const std::string& folder, const std::string& name)> make;
};

// bits may be fewer than the bytes hold: Shape(5, 12, 2) is 12-bit audio in 2-byte samples.
static FixtureShape Shape(int channels, int bits, int bytes) { return ShapeOf(channels, bits, bytes, kFrames); }

static FixtureShape FloatShape(int channels) {
  FixtureShape shape = Shape(channels, 32, 4);
  shape.floatData = true;
  return shape;
}

// Takes the shape by value, so the caller's stays lossless. Without the correction file only the
// lossy part is written.
static FixtureShape Hybrid(FixtureShape shape, bool withCorrection) {
  shape.hybridBitsPerSample = 3;
  shape.writeCorrection = withCorrection;
  return shape;
}

// The lambda captures shape by value because it runs long after the caller's temporary is gone.
static SourceMaker FromFixture(const char* name, const FixtureShape& shape) {
  return {name, false, [shape](const std::string& folder, const std::string& sourceName) {
            PristineSource source;
            source.name = sourceName;
            const WavpackFixture fixture = WriteWavpackFixture(folder + "/" + sourceName + ".wv", shape);
            source.wvPath = fixture.path;
            source.correctionPath = fixture.correctionPath;
            // Sources without a correction file leave foreignCorrectionPath empty, which tells the
            // test there is no foreign file to use.
            if (!fixture.correctionPath.empty()) {
              // The same music encoded from other noise: a correction file
              // that looks right but belongs to another file.
              FixtureShape other = shape;
              // Only the seed changes, so the foreign correction file matches in format but not in
              // content.
              other.seed = shape.seed + 1;
              // The second .wv stays in the folder as well; only the path of its correction file
              // is passed on.
              source.foreignCorrectionPath =
                  WriteWavpackFixture(folder + "/" + sourceName + "_other.wv", other).correctionPath;
            }
            return source;
          }};
}

static ProgramResult Encode(const std::vector<std::string>& command) {
  ProgramRun run;
  run.timeoutSeconds = 120;
  return RunCommand(command, run);
}

// Encodes a source file with the wavpack tool, storing an MD5; hybrid with a
// correction file when asked.
static SourceMaker FromEncoder(const char* name, const SourceShape& shape, bool hybrid) {
  return {name, true, [shape, hybrid](const std::string& folder, const std::string& sourceName) {
            const std::string source = folder + "/" + sourceName + SourceExtension(shape.container);
            if (!WriteAudioSourceFile(source, shape)) throw std::runtime_error("cannot write " + source);
            PristineSource made;
            made.name = sourceName;
            made.wvPath = folder + "/" + sourceName + ".wv";
            // -m stores the MD5 and -y overwrites without asking, so no prompt can hold up the
            // run.
            std::vector<std::string> command = {"wavpack", "-q", "-m", "-y"};
            if (hybrid) {
              command.push_back("-b3");
              command.push_back("-c");
            }
            command.insert(command.end(), {source, "-o", made.wvPath});
            const ProgramResult result = Encode(command);
            if (result.exitStatus != 0)
              throw std::runtime_error("wavpack refuses " + source + ": " + result.err);
            // wavpack names the correction file after its output: "x.wv" gets "x.wvc". No foreign
            // one is made for these sources.
            if (hybrid) made.correctionPath = made.wvPath + "c";
            return made;
          }};
}

// Uses the same frame count as the fixtures, so encoded sources stay as short.
static SourceShape Pcm(SourceContainer container, int channels, int bits) {
  return SourceShapeOf(container, channels, bits, static_cast<uint32_t>(kFrames));
}

// DSD64 with two whole 4,096-byte DSF blocks and a partial one per channel.
static SourceShape Dsd(SourceContainer container, int channels) {
  SourceShape shape;
  shape.container = container;
  shape.channels = channels;
  shape.bitsPerSample = 1;
  // 2 * 4,096 + 1,234 = 9,426 bytes for each channel, so the last DSF block holds only 1,234 bytes
  // of audio.
  shape.length = 2 * kDsfBlockBytes + 1234;
  shape.sampleRate = kDsdSampleRate;
  return shape;
}

static std::string CorpusFolder() { return SharedCorpusFolder(); }

// "taglib_no-length.wv" -> "Corpus_taglib_no_length".
static std::string CorpusSourceName(const std::string& fileName) {
  // Drops the last three characters, so the name must end in ".wv", as CorpusFiles makes sure.
  // Corpus names must differ in more than punctuation: "a-b.wv" and "a_b.wv" would both become
  // "Corpus_a_b", and MakerOf would find only the first.
  std::string name = "Corpus_" + fileName.substr(0, fileName.size() - 3);
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// A corpus folder that cannot be opened gives an empty list, and the table then holds just the
// built-in sources.
static std::vector<std::string> CorpusFiles() {
  std::vector<std::string> names;
  if (DIR* listing = opendir(CorpusFolder().c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      // The size test leaves out a file called just ".wv", which would have no name left; ".wvc"
      // files fail the comparison.
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".wv") == 0) names.push_back(name);
    }
    closedir(listing);
  }
  // readdir promises no order, and the source names must come in the same order on every run.
  std::sort(names.begin(), names.end());
  return names;
}

// Works on a copy under the source's own name, so the corpus file is only read. No correction file
// is taken along.
static SourceMaker FromCorpus(const std::string& fileName) {
  return {CorpusSourceName(fileName), false,
          [fileName](const std::string& folder, const std::string& sourceName) {
            PristineSource source;
            source.name = sourceName;
            source.wvPath = folder + "/" + sourceName + ".wv";
            WriteWholeFile(source.wvPath, ReadWholeFile(CorpusFolder() + "/" + fileName));
            return source;
          }};
}

static std::vector<SourceMaker> MakeSourceTable() {
  typedef SourceContainer C;
  FixtureShape bigEndian = Shape(2, 16, 2);
  bigEndian.qualifyMode = QMODE_BIG_ENDIAN;
  FixtureShape unknownLength = Shape(2, 16, 2);
  unknownLength.lengthDeclared = false;
  // Each name must be unique and hold only letters, digits and "_", since it becomes a test name,
  // a file name and part of the text a random damage's seed is derived from; renaming a source
  // therefore changes its random damage. The test also borrows block headers from "Pcm16_2ch" by
  // name.
  std::vector<SourceMaker> table = {
      FromFixture("Pcm16_2ch", Shape(2, 16, 2)),
      FromFixture("Pcm24_1ch", Shape(1, 24, 3)),
      FromFixture("Pcm32_4ch", Shape(4, 32, 4)),
      FromFixture("Float_6ch", FloatShape(6)),
      FromFixture("Pcm8_3ch", Shape(3, 8, 1)),
      FromFixture("Pcm12of16_5ch", Shape(5, 12, 2)),
      FromFixture("BigEndian16_2ch", bigEndian),
      FromFixture("UnknownLength16_2ch", unknownLength),
      FromFixture("Hybrid16_2ch_Wvc", Hybrid(Shape(2, 16, 2), true)),
      FromFixture("Hybrid24_1ch_Lossy", Hybrid(Shape(1, 24, 3), false)),
      FromEncoder("Wav16_2ch_HybridWvc", Pcm(C::Wav, 2, 16), true),
      FromEncoder("Aiff24_2ch", Pcm(C::Aiff, 2, 24), false),
      FromEncoder("DsdFromDsf_2ch", Dsd(C::Dsf, 2), false),
      FromEncoder("DsdFromDff_1ch", Dsd(C::Dff, 1), false),
      FromEncoder("DsdFromDff_6ch", Dsd(C::Dff, 6), false),
  };
  for (const std::string& file : CorpusFiles()) table.push_back(FromCorpus(file));
  return table;
}

// The table never changes once built, so the references MakerOf returns stay valid.
static const std::vector<SourceMaker>& SourceTable() {
  static const std::vector<SourceMaker> table = MakeSourceTable();
  return table;
}

// An unknown name throws, so a mistyped one cannot pass for a source that needs no encoder.
static const SourceMaker& MakerOf(const std::string& name) {
  for (const SourceMaker& maker : SourceTable())
    if (maker.name == name) return maker;
  throw std::runtime_error("no damage source named " + name);
}

std::vector<std::string> DamageSourceNames() {
  std::vector<std::string> names;
  for (const SourceMaker& maker : SourceTable()) names.push_back(maker.name);
  return names;
}

bool DamageSourceNeedsEncoder(const std::string& name) { return MakerOf(name).needsEncoder; }

// Writes the files anew on each call; nothing is cached. The folder must already exist, and the
// caller clears it away.
PristineSource MakeDamageSource(const std::string& name, const std::string& folder) {
  return MakerOf(name).make(folder, name);
}
