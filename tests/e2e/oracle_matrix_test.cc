// The program against WavPack's own verifier (wvunpack -v -m), over every
// kind of source file the wavpack encoder reads. The encoder digests the
// source's audio bytes as they stand in the source file, so each container,
// width and sample coding below stores its MD5 over a different byte layout;
// the program must rebuild that layout to agree with the reference verdict.
//
// For each shape: write the source, encode it with an MD5, then ask both
// verifiers about the intact file and about damaged copies. Every verdict of
// the reference must be the program's verdict too.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <wavpack/wavpack.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/audio_source_files.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"

const int kTimeoutSeconds = 120;


// ---- The table ----------------------------------------------------------------

enum class Encoding { Lossless, HybridWithCorrection, HybridWithoutCorrection };

struct OracleCase {
  std::string name;
  SourceShape shape;
  Encoding encoding;
};

// Three quarters of a second: several blocks per file, and more frames than
// one decode call of the program takes for six channels.
const uint32_t kPcmFrames = 33075;
// Nine whole 4,096-byte DSF blocks and a partial one per channel.
const uint32_t kDsdBytesPerChannel = 9 * kDsfBlockBytes + 1234;

// Lets a failure message name the case instead of dumping its bytes.
void PrintTo(const OracleCase& oracleCase, std::ostream* out) { *out << oracleCase.name; }

static SourceShape Pcm(SourceContainer container, int channels, int bits, int validBits = 0) {
  SourceShape shape = SourceShapeOf(container, channels, bits, kPcmFrames);
  shape.validBits = validBits;
  return shape;
}

static SourceShape Float(SourceContainer container, int channels) {
  SourceShape shape = Pcm(container, channels, 32);
  shape.isFloat = true;
  return shape;
}

static SourceShape Dsd(SourceContainer container, int channels) {
  SourceShape shape;
  shape.container = container;
  shape.channels = channels;
  shape.bitsPerSample = 1;
  shape.length = kDsdBytesPerChannel;
  shape.sampleRate = kDsdSampleRate;
  return shape;
}

static OracleCase Case(const SourceShape& shape, Encoding encoding = Encoding::Lossless) {
  std::string name = SourceContainerName(shape.container);
  if (shape.isFloat) {
    name += "_Float";
  } else if (!IsDsd(shape.container)) {
    const int significant = shape.validBits > 0 ? shape.validBits : shape.bitsPerSample;
    name += "_" + std::to_string(significant);
    if (significant != shape.bitsPerSample) name += "of" + std::to_string(shape.bitsPerSample);
    name += "bit";
  }
  name += "_" + std::to_string(shape.channels) + "ch";
  if (encoding == Encoding::HybridWithCorrection) name += "_HybridWithWvc";
  if (encoding == Encoding::HybridWithoutCorrection) name += "_HybridWithoutWvc";
  return {name, shape, encoding};
}

// Every width of every container, channel counts spread from mono to six
// rather than crossed with everything.
static std::vector<OracleCase> OracleCases() {
  typedef SourceContainer C;
  std::vector<OracleCase> cases = {
      // WAV: little-endian, 8-bit unsigned.
      Case(Pcm(C::Wav, 1, 8)), Case(Pcm(C::Wav, 2, 16)), Case(Pcm(C::Wav, 2, 24)), Case(Pcm(C::Wav, 1, 32)),
      Case(Float(C::Wav, 2)), Case(Pcm(C::Wav, 1, 16, 12)),
      Case(Pcm(C::WavExtensible, 5, 8)), Case(Pcm(C::WavExtensible, 3, 16)),
      Case(Pcm(C::WavExtensible, 2, 24, 20)), Case(Pcm(C::WavExtensible, 4, 32)),
      Case(Float(C::WavExtensible, 6)),
      Case(Pcm(C::Wave64, 2, 16)), Case(Float(C::Wave64, 3)),
      // AIFF: big-endian, 8-bit signed; AIFF-C 'sowt' little-endian; 'fl32' float.
      Case(Pcm(C::Aiff, 1, 8)), Case(Pcm(C::Aiff, 2, 16)), Case(Pcm(C::Aiff, 3, 24)), Case(Pcm(C::Aiff, 6, 32)),
      Case(Pcm(C::Aiff, 2, 16, 12)),
      Case(Pcm(C::AiffCLittleEndian, 2, 8)), Case(Pcm(C::AiffCLittleEndian, 2, 16)),
      Case(Pcm(C::AiffCLittleEndian, 1, 24)), Case(Pcm(C::AiffCLittleEndian, 4, 32)),
      Case(Float(C::AiffCFloat, 2)), Case(Float(C::AiffCFloat, 5)),
      // CAF: either byte order, 8-bit signed, integer and float.
      Case(Pcm(C::CafBigEndian, 1, 8)), Case(Pcm(C::CafBigEndian, 2, 16)), Case(Pcm(C::CafBigEndian, 4, 24)),
      Case(Pcm(C::CafBigEndian, 2, 32)), Case(Float(C::CafBigEndian, 3)),
      Case(Pcm(C::CafLittleEndian, 2, 8)), Case(Pcm(C::CafLittleEndian, 6, 16)),
      Case(Pcm(C::CafLittleEndian, 1, 24)), Case(Pcm(C::CafLittleEndian, 5, 32)),
      Case(Float(C::CafLittleEndian, 2)),
      // Headerless sources: the only way to unsigned words of 16 bits and more.
      Case(Pcm(C::RawSignedBigEndian, 2, 8)), Case(Pcm(C::RawSignedBigEndian, 1, 16)),
      Case(Float(C::RawSignedBigEndian, 2)),
      Case(Pcm(C::RawUnsignedLittleEndian, 1, 8)), Case(Pcm(C::RawUnsignedLittleEndian, 2, 16)),
      Case(Pcm(C::RawUnsignedLittleEndian, 3, 24)), Case(Pcm(C::RawUnsignedLittleEndian, 2, 32)),
      // DSD: DSF blocked and least significant bit first, DSDIFF interleaved.
      Case(Dsd(C::Dsf, 1)), Case(Dsd(C::Dsf, 2)), Case(Dsd(C::Dsf, 6)), Case(Dsd(C::DsfMsbFirst, 2)),
      Case(Dsd(C::Dff, 1)), Case(Dsd(C::Dff, 2)), Case(Dsd(C::Dff, 6)),
  };
  // Hybrid files, decoded lossless with the correction file and lossy without
  // it (the encoder has no hybrid mode for DSD).
  const SourceShape hybridShapes[] = {Pcm(C::Wav, 2, 16), Pcm(C::Aiff, 1, 24), Pcm(C::CafBigEndian, 2, 8),
                                      Float(C::WavExtensible, 6), Pcm(C::RawUnsignedLittleEndian, 2, 16)};
  for (const SourceShape& shape : hybridShapes) {
    cases.push_back(Case(shape, Encoding::HybridWithCorrection));
    cases.push_back(Case(shape, Encoding::HybridWithoutCorrection));
  }
  return cases;
}

// ---- The two verdicts -----------------------------------------------------------

enum class Verdict { Intact, Damaged, Unclear };

struct Opinion {
  Verdict verdict = Verdict::Unclear;
  std::string transcript;  // what the verifier said, for failure messages
};

static const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Intact: return "intact";
    case Verdict::Damaged: return "damaged";
    default: return "unclear";
  }
}

static std::string Transcript(const ProgramResult& result) {
  std::string text = "exit status " + std::to_string(result.exitStatus);
  if (result.timedOut) text += " (killed after " + std::to_string(kTimeoutSeconds) + " s)";
  text += "\n--- standard output ---\n" + result.out + "\n--- standard error ---\n" + result.err;
  return text;
}

static ProgramResult RunTool(const std::vector<std::string>& command) {
  ProgramRun run;
  run.timeoutSeconds = kTimeoutSeconds;
  return RunCommand(command, run);
}

// wvunpack -v -m decodes everything, checks every block's CRC and the stored
// MD5 (when the decode is lossless), and exits with 0 only when all hold.
static Opinion AskReference(const std::string& wvPath) {
  const ProgramResult result = RunTool({"wvunpack", "-q", "-v", "-m", wvPath});
  Opinion opinion;
  opinion.transcript = Transcript(result);
  if (!result.timedOut && result.exitStatus >= 0)
    opinion.verdict = result.exitStatus == 0 ? Verdict::Intact : Verdict::Damaged;
  return opinion;
}

// The program runs in a sandbox: the report and the desktop-menu file land in
// folders of the test, and with no graphical session nothing is opened.
// The program's summary line says it: one file checked, good or bad. Lines
// may follow it (the report's path), so it is looked for, not taken as last.
static Opinion AskProgram(const RunSandbox& sandbox, const std::string& wvPath) {
  const ProgramResult result = sandbox.Run({PathForProgram(wvPath)});
  Opinion opinion;
  opinion.transcript = Transcript(result);
  const bool good = result.out.find(" File checks out.\n") != std::string::npos;
  const bool bad = result.out.find("* 1 file is bad.\n") != std::string::npos;
  // The exit status must tell the same verdict as the summary.
  const int status = good ? 0 : kProblemsFoundStatus;
  if (!result.timedOut && result.exitStatus == status && good != bad)
    opinion.verdict = good ? Verdict::Intact : Verdict::Damaged;
  return opinion;
}

// ---- Files ----------------------------------------------------------------------

static void CopyFile(const std::string& from, const std::string& to) {
  WriteWholeFile(to, ReadWholeFile(from));
}

// Inverts the middle byte of one block that carries audio (blockPosition
// between 0 for the first and 1 for the last such block). Works for .wv and
// .wvc, PCM and DSD alike.
static void FlipByteInAudioBlock(const std::string& path, double blockPosition) {
  std::vector<BlockSpan> audioBlocks;
  for (const BlockSpan& block : FindBlocks(path))
    if (block.frames > 0) audioBlocks.push_back(block);
  if (audioBlocks.empty()) throw std::runtime_error("no audio block in " + path);
  const BlockSpan& block = audioBlocks[static_cast<size_t>(blockPosition * (audioBlocks.size() - 1) + 0.5)];
  const uint64_t kHeaderSize = 32;
  std::string bytes = ReadWholeFile(path);
  const size_t at = static_cast<size_t>(block.offset + kHeaderSize + (block.size - kHeaderSize) / 2);
  bytes[at] = static_cast<char>(~bytes[at]);
  WriteWholeFile(path, bytes);
}

// A middle block, or the last of two: the library skips it and decodes on,
// so the damage shows in the frame count, the CRC count or the MD5.
static void FlipByteInMiddleBlock(const std::string& path) { FlipByteInAudioBlock(path, 0.5); }

// The first block also holds the MD5 flag, the length and the source's
// header: when it fails, the library starts the file at the next block.
static void FlipByteInFirstBlock(const std::string& path) { FlipByteInAudioBlock(path, 0); }

static void CutInHalf(const std::string& path) {
  TruncateFile(path, std::filesystem::file_size(path) / 2);
}

static std::string StoredMd5Hex(const std::string& wvPath) {
  char error[256];
  WavpackContext* context = WavpackOpenFileInput(wvPath.c_str(), error, OPEN_ALT_TYPES | OPEN_DSD_NATIVE, 0);
  if (context == nullptr) return "";
  unsigned char sum[16];
  std::string hex;
  if (WavpackGetMD5Sum(context, sum)) {
    char pair[3];
    for (unsigned char byte : sum) {
      snprintf(pair, sizeof pair, "%02x", byte);
      hex += pair;
    }
  }
  WavpackCloseFile(context);
  return hex;
}

// One file put to both verifiers: the intact encode or a damaged copy.
struct Specimen {
  std::string label;
  std::string wvPath;
};

// ---- The test -------------------------------------------------------------------

class OracleMatrixTest : public testing::TestWithParam<OracleCase> {
 protected:
  void SetUp() override {
    if (!OnPath("wavpack") || !OnPath("wvunpack"))
      GTEST_SKIP() << "the WavPack command-line tools wavpack and wvunpack are not on PATH; "
                      "they make the source files and serve as the reference verifier";
    sandbox_.reset(new RunSandbox);
    folder_ = sandbox_->Files();
  }

  // Writes the source and encodes it; the path of the .wv, or empty after a
  // failure has been recorded.
  std::string Encode(const OracleCase& oracleCase) {
    const SourceShape& shape = oracleCase.shape;
    const std::string source = folder_ + "/source" + SourceExtension(shape.container);
    const std::string wvPath = folder_ + "/encoded.wv";
    if (!WriteAudioSourceFile(source, shape)) {
      ADD_FAILURE() << "cannot write " << source;
      return "";
    }
    std::vector<std::string> command = {"wavpack", "-q", "-m", "-y"};
    if (!RawPcmOption(shape).empty()) command.push_back(RawPcmOption(shape));
    if (oracleCase.encoding != Encoding::Lossless) {
      command.push_back("-b3");  // 3 bits a sample: lossy at every width
      command.push_back("-c");
    }
    command.push_back(source);
    command.push_back("-o");
    command.push_back(wvPath);
    const ProgramResult result = RunTool(command);
    if (result.exitStatus != 0) {
      ADD_FAILURE() << "wavpack refuses the source " << source << "\n" << Transcript(result);
      return "";
    }
    const bool correctionMade = std::filesystem::exists(wvPath + "c");
    if (correctionMade != (oracleCase.encoding != Encoding::Lossless)) {
      ADD_FAILURE() << "wavpack " << (correctionMade ? "made an unexpected" : "made no") << " correction file";
      return "";
    }
    if (oracleCase.encoding == Encoding::HybridWithoutCorrection) std::filesystem::remove(wvPath + "c");
    return wvPath;
  }

  // The intact file and its damaged copies, each with a correction file
  // beside it when the case has one.
  std::vector<Specimen> MakeSpecimens(const std::string& wvPath, bool withCorrection) {
    std::vector<Specimen> specimens = {{"intact", wvPath}};
    struct Damage {
      const char* label;
      bool inCorrectionFile;
      void (*apply)(const std::string&);
    };
    const Damage damages[] = {
        {"flipped-byte", false, FlipByteInMiddleBlock},
        {"first-block-flipped-byte", false, FlipByteInFirstBlock},
        {"cut-in-half", false, CutInHalf},
        {"wvc-flipped-byte", true, FlipByteInMiddleBlock},
        {"wvc-cut-in-half", true, CutInHalf},
    };
    for (const Damage& damage : damages) {
      if (damage.inCorrectionFile && !withCorrection) continue;
      const std::string copy = folder_ + "/" + damage.label + ".wv";
      CopyFile(wvPath, copy);
      if (withCorrection) CopyFile(wvPath + "c", copy + "c");
      damage.apply(damage.inCorrectionFile ? copy + "c" : copy);
      specimens.push_back({damage.label, copy});
    }
    return specimens;
  }

  std::unique_ptr<RunSandbox> sandbox_;
  std::string folder_;  // where the case's files go
};

TEST_P(OracleMatrixTest, ProgramAgreesWithWavpackVerifier) {
  const OracleCase& oracleCase = GetParam();
  const std::string wvPath = Encode(oracleCase);
  if (wvPath.empty()) return;

  // The encoder digested the source's own bytes: the shape really exercises
  // the byte layout its container stands for.
  const std::vector<uint8_t> audio = SourceAudioBytes(oracleCase.shape);
  EXPECT_EQ(StoredMd5Hex(wvPath), Md5Hex(audio.data(), audio.size()))
      << "the stored MD5 does not cover the source's audio bytes as written";

  std::string summary;
  const bool withCorrection = oracleCase.encoding == Encoding::HybridWithCorrection;
  for (const Specimen& specimen : MakeSpecimens(wvPath, withCorrection)) {
    const Opinion reference = AskReference(specimen.wvPath);
    const Opinion program = AskProgram(*sandbox_, specimen.wvPath);
    summary += std::string(" ") + specimen.label + "=" + VerdictName(reference.verdict) + "/" +
               VerdictName(program.verdict);
    const std::string where = oracleCase.name + ", " + specimen.label + " (" + specimen.wvPath + ")";

    if (reference.verdict == Verdict::Unclear) {
      ADD_FAILURE() << "wvunpack gave no verdict on " << where << "\n" << reference.transcript;
      continue;
    }
    if (specimen.label == "intact" && reference.verdict != Verdict::Intact)
      ADD_FAILURE() << "wvunpack rejects the freshly encoded file " << where << "\n" << reference.transcript;
    if (program.verdict == Verdict::Unclear) {
      ADD_FAILURE() << "the program gave no one-file verdict on " << where << "\n" << program.transcript;
    } else if (reference.verdict == Verdict::Intact && program.verdict == Verdict::Damaged) {
      ADD_FAILURE() << "FLAGGED BUT REFERENCE PASSES: the program reports " << where
                    << " bad, while wvunpack -v -m verifies it clean.\n"
                    << "program: " << program.transcript << "\nwvunpack: " << reference.transcript;
    } else if (reference.verdict == Verdict::Damaged && program.verdict == Verdict::Intact) {
      ADD_FAILURE() << "MISSED DAMAGE: the program says " << where
                    << " checks out, while wvunpack -v -m finds it damaged.\n"
                    << "program: " << program.transcript << "\nwvunpack: " << reference.transcript;
    }
  }
  printf("  %s: (wvunpack/program)%s\n", oracleCase.name.c_str(), summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Oracle, OracleMatrixTest, testing::ValuesIn(OracleCases()),
                         [](const testing::TestParamInfo<OracleCase>& info) { return info.param.name; });
