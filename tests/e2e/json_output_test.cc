// What a script reads from standard output alone: --json's lines, parsed by
// Python's own JSON parser (e2e/json_lines.py), for every line type and
// reason kind, in the one order whatever the jobs, with every name carried
// whole; --quiet and --jobs through the real program.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/failing_disk.h"
#include "e2e/json_records.h"
#include "e2e/program_runner.h"
#include "e2e/readme_recipes.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// The report's reasons for each path it lists, as the JSON lists them.
std::map<std::string, std::string> ReportReasons(const std::string& report) {
  std::map<std::string, std::string> reasons;
  std::string path;
  std::vector<std::string> lines;
  for (std::string line : Split(report, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 2, "# ") == 0) {
      lines.push_back(line.substr(2));
      continue;
    }
    if (!path.empty()) reasons[path] = List(lines);
    path = line;
    lines.clear();
  }
  return reasons;
}

std::string Join(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// Three blocks of audio, so that one in the middle can be spoilt.
FixtureShape ThreeBlocks() {
  FixtureShape shape = ShortShape(StoredMd5::Correct);
  shape.frames = 3 * shape.blockSamples;
  return shape;
}

// The damaged pair: its correction file's audio spoilt, or its own.
void HybridPair(const std::string& path, bool damageCorrection) {
  FixtureShape shape = ThreeBlocks();
  shape.hybridBitsPerSample = 3;
  shape.writeCorrection = true;
  const WavpackFixture pair = WriteWavpackFixture(path, shape);
  if (!damageCorrection) {
    DamageBlockAudio(pair.path, 1);
    return;
  }
  // A correction file's block is mostly audio: a byte near its end spoils it.
  const std::vector<BlockSpan> blocks = FindBlocks(pair.correctionPath);
  ASSERT_FALSE(blocks.empty());
  std::string bytes = ReadWholeFile(pair.correctionPath);
  bytes[blocks.front().offset + blocks.front().size - 8] ^= 0x55;
  WriteWholeFile(pair.correctionPath, bytes);
}

struct KindCase {
  const char* name;
  const char* result;
  std::vector<std::string> kinds;
  bool correctionMissing;
};

// Writes the file of each case into folder.
std::vector<KindCase> PlaceEveryKind(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  WriteWavpackFixture(Join(folder, "01 good.wv"), ShortShape(StoredMd5::Correct));
  FixtureShape longer = ShortShape(StoredMd5::Correct);
  longer.declaredFrames = 2205;
  WriteWavpackFixture(Join(folder, "02 frames.wv"), longer);
  WriteWavpackFixture(Join(folder, "03 blocks.wv"), ThreeBlocks());
  DamageBlockAudio(Join(folder, "03 blocks.wv"), 1);
  WriteWavpackFixture(Join(folder, "04 sum.wv"), ShortShape(StoredMd5::Wrong));
  WriteWavpackFixture(Join(folder, "05 no sum.wv"), ShortShape(StoredMd5::FlagOnly));
  WriteWholeFile(Join(folder, "06 junk.wv"), "no WavPack here\n");
  HybridPair(Join(folder, "07 pair.wv"), /*damageCorrection=*/true);
  FixtureShape lossy = ShortShape(StoredMd5::Correct);
  lossy.hybridBitsPerSample = 3;
  lossy.writeCorrection = true;
  unlink(WriteWavpackFixture(Join(folder, "08 lossy.wv"), lossy).correctionPath.c_str());
  WriteWholeFile(WriteWavpackFixture(Join(folder, "09 empty wvc.wv"), lossy).correctionPath, "");
  HybridPair(Join(folder, "10 wv damaged.wv"), /*damageCorrection=*/false);
  // A folder where the correction file should be: found, but no file to open.
  unlink(WriteWavpackFixture(Join(folder, "11 folder wvc.wv"), lossy).correctionPath.c_str());
  mkdir(Join(folder, "11 folder wvc.wvc").c_str(), 0755);
  return {
      {"01 good.wv", "ok", {}, false},
      {"02 frames.wv", "bad", {"frame_count"}, false},
      {"03 blocks.wv", "bad", {"bad_blocks", "md5_mismatch"}, false},
      {"04 sum.wv", "bad", {"md5_mismatch"}, false},
      {"05 no sum.wv", "bad", {"md5_unreadable"}, false},
      {"06 junk.wv", "bad", {"open_failed"}, false},
      {"07 pair.wv", "bad", {"bad_blocks", "md5_mismatch", "correction_file_damaged"}, false},
      {"08 lossy.wv", "ok", {}, true},
      {"09 empty wvc.wv", "bad", {"correction_file_unusable"}, false},
      {"10 wv damaged.wv", "bad", {"bad_blocks", "md5_mismatch", "wv_damaged"}, false},
      {"11 folder wvc.wv", "bad", {"correction_file_unopenable"}, false},
  };
}

}  // namespace

// Every line type the run meets and every reason kind a file can be given
// here: the lines in the order of the log, each file's reasons those of the
// report, its figures beside them, the summary's counts, status and report.
TEST(JsonOutput, EveryLineTypeAndReasonKind) {
  RunSandbox sandbox;
  const std::string all = sandbox.FilePath("all");
  const std::vector<KindCase> cases = PlaceEveryKind(all);
  const std::string missing = PathForProgram(sandbox.FilePath("missing"));
  const std::vector<std::string> given = {PathForProgram(all), missing, PathForProgram(all + "/")};
  std::vector<std::string> arguments = {"--json"};
  arguments.insert(arguments.end(), given.begin(), given.end());
  const ProgramResult result = sandbox.Run(arguments);
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;
  const std::vector<JsonRecord> records = ParseJsonLines(result.out);
  ASSERT_EQ(records.size(), 3 + cases.size() + 1) << result.out;

  EXPECT_EQ(records[0].at("type"), "start");
  EXPECT_EQ(records[0].at("version"), "1");
  EXPECT_EQ(records[0].at("paths"), List(given));
  EXPECT_EQ(records[1].at("type"), "path");
  EXPECT_EQ(records[1].at("path"), missing);
  EXPECT_EQ(records[1].at("reason_kinds"), "[invalid_path]");
  EXPECT_EQ(records[2].at("type"), "skipped");
  EXPECT_EQ(records[2].at("path"), PathForProgram(all));
  EXPECT_EQ(records[2].at("why"), "already searched");

  const std::string reportPath = sandbox.ReportPath();
  std::map<std::string, std::string> reported = ReportReasons(ReadWholeFile(reportPath));
  for (size_t i = 0; i < cases.size(); ++i) {
    const KindCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const JsonRecord& file = records[3 + i];
    EXPECT_EQ(file.at("type"), "file");
    EXPECT_EQ(file.at("path"), PathForProgram(Join(all, c.name)));
    EXPECT_EQ(file.at("result"), c.result);
    EXPECT_EQ(file.at("reason_kinds"), List(c.kinds));
    EXPECT_EQ(file.at("correction_file_missing"), c.correctionMissing ? "true" : "false");
    // The reasons are the report's, line for line; a file that passed has none.
    EXPECT_EQ(file.at("reasons"), c.kinds.empty() ? "[]" : reported[file.at("path")]);
  }
  const JsonRecord& good = records[3];
  EXPECT_EQ(good.at("frames_decoded"), "4410");
  EXPECT_EQ(good.at("frames_declared"), "4410");
  EXPECT_EQ(good.at("md5_stored"), good.at("md5_computed"));
  EXPECT_EQ(good.at("md5_stored").size(), 32u);
  EXPECT_EQ(good.at("format_version"), "5");
  EXPECT_EQ(good.at("correction_file"), "null");
  EXPECT_EQ(records[4].at("frames_declared"), "2205");
  EXPECT_EQ(records[4].at("frames_decoded"), "4410");
  EXPECT_NE(records[5].at("bad_blocks"), "0");
  EXPECT_NE(records[6].at("md5_stored"), records[6].at("md5_computed"));
  EXPECT_EQ(records[7].at("md5_stored"), "null");
  EXPECT_EQ(records[8].at("format_version"), "null");
  EXPECT_EQ(records[9].at("correction_file"), PathForProgram(Join(all, "07 pair.wvc")));

  const JsonRecord& summary = records.back();
  EXPECT_EQ(summary.at("type"), "summary");
  EXPECT_EQ(summary.at("files"), std::to_string(cases.size()));
  EXPECT_EQ(summary.at("bad"), "9");
  EXPECT_EQ(summary.at("folders_unread"), "0");
  EXPECT_EQ(summary.at("invalid_paths"), "1");
  EXPECT_EQ(summary.at("without_correction_file"), "1");
  EXPECT_EQ(summary.at("exit_status"), std::to_string(result.exitStatus));
  EXPECT_EQ(summary.at("report"), PathForProgram(reportPath));
  EXPECT_EQ(result.out.find(" Report: "), std::string::npos);  // nothing but JSON on standard output
}

// A system folder given is skipped; on Windows they lie at a drive's top.
TEST(JsonOutput, ASystemFolderIsSkipped) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the Windows system folders lie at a drive's top";
  RunSandbox sandbox;
  const ProgramResult result = sandbox.Run({"--json", "/proc"});
  EXPECT_EQ(result.exitStatus, kNothingCheckedStatus);
  const std::vector<JsonRecord> records = ParseJsonLines(result.out);
  ASSERT_EQ(records.size(), 3u) << result.out;
  EXPECT_EQ(records[1].at("type"), "skipped");
  EXPECT_EQ(records[1].at("path"), "/proc");
  EXPECT_EQ(records[1].at("why"), "system folder");
  EXPECT_EQ(records[2].at("exit_status"), std::to_string(kNothingCheckedStatus));
  EXPECT_EQ(records[2].at("report"), "null");
}

// What the disk failed: a folder it could not list, with the system's
// reason, and a file whose read failed, with where.
TEST(JsonOutput, FoldersNotReadAndReadErrors) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  ScratchFolder source;
  mkdir((source.Path() + "/locked").c_str(), 0755);
  WriteWavpackFixture(source.Path() + "/locked/x.wv", ShortShape(StoredMd5::Correct));
  const WavpackFixture failing = WriteWavpackFixture(source.Path() + "/failing.wv", ShortShape(StoredMd5::Correct));
  const std::vector<BlockSpan> blocks = FindBlocks(failing.path);
  ASSERT_GE(blocks.size(), 2u);
  FailingDisk disk(source.Path(), {FailingDisk::FailedListing("locked"),
                                   FailingDisk::FailedBytes("failing.wv", blocks[1].offset, blocks[1].offset + 8)});
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  RunSandbox sandbox;
  const ProgramResult result = sandbox.Run({"--json", PathForProgram(disk.MountPoint())});
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;
  const std::vector<JsonRecord> records = ParseJsonLines(result.out);
  const std::vector<JsonRecord> folders = OfType(records, "folder");
  ASSERT_EQ(folders.size(), 1u) << result.out;
  EXPECT_EQ(folders[0].at("path"), PathForProgram(disk.MountPoint() + "/locked"));
  EXPECT_EQ(folders[0].at("message"), "Input/output error");
  EXPECT_EQ(folders[0].at("reason_kinds"), "[folder_unread]");
  const std::vector<JsonRecord> files = OfType(records, "file");
  ASSERT_EQ(files.size(), 1u) << result.out;
  EXPECT_EQ(files[0].at("reason_kinds"), "[read_error]");
  EXPECT_EQ(files[0].at("result"), "bad");
  EXPECT_EQ(records.back().at("folders_unread"), "1");
}

// A hybrid file given by its path in a folder that cannot be listed: its
// correction file could not be looked for, which the file's line names with
// the system's reason.
TEST(JsonOutput, ACorrectionFileThatCouldNotBeLookedFor) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the failing disk is a Linux file system";
  ScratchFolder source;
  FixtureShape lossy = ShortShape(StoredMd5::Correct);
  lossy.hybridBitsPerSample = 3;
  lossy.writeCorrection = true;
  unlink(WriteWavpackFixture(source.Path() + "/pair.wv", lossy).correctionPath.c_str());
  FailingDisk disk(source.Path(), {FailingDisk::FailedListing(".")});
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  RunSandbox sandbox;
  const ProgramResult result = sandbox.Run({"--json", disk.MountPoint() + "/pair.wv"});
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;
  const std::vector<JsonRecord> files = OfType(ParseJsonLines(result.out), "file");
  ASSERT_EQ(files.size(), 1u) << result.out;
  EXPECT_EQ(files[0].at("result"), "bad");
  EXPECT_EQ(files[0].at("reason_kinds"), "[correction_file_unsearchable]");
  EXPECT_EQ(files[0].at("reasons"), "[couldn't look for the correction file (\"Input/output error\").]");
}

// What the plain log says that is no result goes to standard error with
// --json, as plain text: why the run aborted or checked nothing, a setting
// ignored. Standard output holds the JSON lines alone, ending with the
// summary and its status.
TEST(JsonOutput, NotesForAPersonGoToStandardError) {
  RunSandbox sandbox;
  const std::string file = sandbox.FilePath("a.wv");
  WriteWavpackFixture(file, ShortShape(StoredMd5::Correct));
  const std::string empty = sandbox.FilePath("empty");
  mkdir(empty.c_str(), 0755);
  const std::string absent = sandbox.Root() + "/absent";
  struct NoteCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;  // over the sandbox's
    bool temporaryFolderAbsent;
    std::string note;  // standard error begins with it
    int status;
  };
  const std::vector<NoteCase> cases = {
      {"no path exists", {PathForProgram(sandbox.FilePath("missing"))}, {}, false,
       " .. no path given exists, aborting.\n", kAbortStatus},
      {"nothing found", {PathForProgram(empty)}, {}, false,
       " .. no .wv file found below '" + PathForProgram(empty) + "', aborting.\n", kNothingCheckedStatus},
      {"jobs setting ignored", {PathForProgram(file)}, {"SONAUDIT_JOBS=many"}, false,
       " .. SONAUDIT_JOBS='many' is not a positive number; ignored.\n", 0},
      {"report refused", {PathForProgram(file)}, {}, true,
       "Couldn't open '" + PathForProgram(absent) + Separator() + "TEMP_BadFiles.txt' (\"", kAbortStatus},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"--json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProgramRun run = sandbox.RunSettings(arguments);
    if (c.temporaryFolderAbsent) {
      const std::vector<std::string> usual = TemporaryFolderSettings(sandbox.Temp());
      std::vector<std::string> settings = TemporaryFolderSettings(absent);
      for (const std::string& setting : run.environment)
        if (std::find(usual.begin(), usual.end(), setting) == usual.end()) settings.push_back(setting);
      run.environment = settings;
    }
    run.environment.insert(run.environment.end(), c.environment.begin(), c.environment.end());
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.err.substr(0, c.note.size()), c.note) << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << "a colour on standard error";
    const std::vector<JsonRecord> records = ParseJsonLines(result.out);
    ASSERT_FALSE(records.empty()) << result.out;
    EXPECT_EQ(records.back().at("type"), "summary");
    // Wine hands on the low 8 bits of the Windows status the line names whole.
    EXPECT_EQ(std::stoi(records.back().at("exit_status")) & 0xFF, result.exitStatus);
  }
}

// Side by side, the lines come in the order of a run of one job.
TEST(JsonOutput, TheOrderWithManyJobsIsThatOfOneJob) {
  RunSandbox sandbox;
  for (int folder = 0; folder < 3; ++folder) {
    const std::string path = sandbox.FilePath("disc " + std::to_string(folder));
    mkdir(path.c_str(), 0755);
    for (int i = 0; i < 10; ++i) {
      const bool bad = (folder * 10 + i) % 4 == 1;
      WriteWavpackFixture(path + "/track " + std::to_string(i) + ".wv",
                          ShortShape(bad ? StoredMd5::Wrong : StoredMd5::Correct));
    }
  }
  WriteWholeFile(sandbox.FilePath("disc 1/junk.wv"), "junk");
  std::vector<std::vector<JsonRecord>> runs;
  for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
    ProgramRun run = sandbox.RunSettings({"--json", jobs, PathForProgram(sandbox.Files())});
    run.environment.push_back("SONAUDIT_JOBS=2");  // the option outranks it
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;
    std::vector<JsonRecord> records = ParseJsonLines(result.out);
    ASSERT_EQ(records.size(), 33u) << result.out;
    EXPECT_EQ(records.front().at("jobs"), std::string(jobs).substr(7));
    records.erase(records.begin());
    records.back().erase("seconds");
    runs.push_back(records);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// Names with line breaks, quotes, backslashes, control characters and bytes
// that are no UTF-8 (Linux), or in other scripts (both): each comes back from
// the JSON byte for byte, and no raw control character reaches the output.
TEST(JsonOutput, EveryNameRoundTrips) {
  std::vector<std::string> names = {"caf\xc3\xa9.wv", "\xe6\x97\xa5\xe6\x9c\xac.wv", "it's \xf0\x9f\x8e\xb5.wv"};
  if (!ProgramUnderTest().windows) {
    for (const char* name : {"line\nbreak.wv", "quote\".wv", "back\\slash.wv", "ctl\x01\x1b[31m.wv", "tab\t.wv",
                             "del\x7f.wv", "bad\xff\xfe.wv", "sep\xe2\x80\xa8.wv"})
      names.push_back(name);
  }
  RunSandbox sandbox;
  for (const std::string& name : names) WriteWavpackFixture(sandbox.FilePath(name), ShortShape(StoredMd5::Wrong));
  const ProgramResult result = sandbox.Run({"--json", PathForProgram(sandbox.Files())});
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;
  for (char c : result.out) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << static_cast<int>(c);
  std::vector<std::string> paths;
  for (const JsonRecord& file : OfType(ParseJsonLines(result.out), "file")) {
    EXPECT_EQ(file.at("result"), "bad");
    paths.push_back(file.at("path"));
  }
  ASSERT_EQ(paths.size(), names.size()) << result.out;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), PathForProgram(sandbox.FilePath(name))), 1);
  }
}

// Quiet: the failing file by its path and its reasons, then the summary and
// the report's place; nothing of a good file, no banner. The status and the
// report are those of a full run; with --json it changes nothing.
TEST(QuietRun, ShowsOnlyWhatWentWrongAndTheEnd) {
  RunSandbox sandbox;
  const std::string folder = sandbox.FilePath("album");
  mkdir(folder.c_str(), 0755);
  WriteWavpackFixture(folder + "/01 good.wv", ShortShape(StoredMd5::Correct));
  const WavpackFixture bad = WriteWavpackFixture(folder + "/02 bad.wv", ShortShape(StoredMd5::Wrong));
  const ProgramResult full = sandbox.Run({PathForProgram(folder)});
  const std::string fullReport = ReadWholeFile(folder + "/BadFiles.txt");
  const ProgramResult quiet = sandbox.Run({"--quiet", PathForProgram(folder)});
  EXPECT_EQ(quiet.exitStatus, full.exitStatus);
  EXPECT_EQ(quiet.exitStatus, kProblemsFoundStatus);
  EXPECT_EQ(quiet.out, PathForProgram(bad.path) + "\n\t\t  md5: " + bad.storedMd5 + "\n\t\t data: " + bad.dataMd5 +
                           "\n\t\tData didn't match stored MD5 hash.\n" + kRule + "* 1 file is bad.\n" +
                           ReportNotice(PathForProgram(folder + "/BadFiles.txt")));
  EXPECT_EQ(ReadWholeFile(folder + "/BadFiles.txt"), fullReport);

  unlink(bad.path.c_str());
  const ProgramResult clean = sandbox.Run({"-q", PathForProgram(folder)});
  EXPECT_EQ(clean.exitStatus, 0);
  EXPECT_EQ(clean.out, std::string(kRule) + " File checks out.\n");

  const ProgramResult json = sandbox.Run({"--json", PathForProgram(folder)});
  const ProgramResult both = sandbox.Run({"--json", "-q", PathForProgram(folder)});
  std::vector<JsonRecord> jsonRecords = ParseJsonLines(json.out);
  std::vector<JsonRecord> bothRecords = ParseJsonLines(both.out);
  ASSERT_FALSE(jsonRecords.empty());
  ASSERT_FALSE(bothRecords.empty());
  jsonRecords.back().erase("seconds");
  bothRecords.back().erase("seconds");
  EXPECT_EQ(jsonRecords, bothRecords);
}

// A job count that is none is refused on standard error naming the option,
// with status 2, before anything is written: no log, no report.
TEST(JobsOption, CountsThatAreNoneAreRefusedBeforeAnythingIsWritten) {
  RunSandbox sandbox;
  const std::string folder = sandbox.FilePath("album");
  mkdir(folder.c_str(), 0755);
  WriteWavpackFixture(folder + "/bad.wv", ShortShape(StoredMd5::Wrong));
  const std::vector<std::vector<std::string>> lines = {
      {"--jobs", "0", PathForProgram(folder)},
      {"-j", "many", PathForProgram(folder)},
      {"--jobs=", PathForProgram(folder)},
      {"--json", PathForProgram(folder), "-j"},
  };
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(line.front());
    const ProgramResult result = sandbox.Run(line);
    EXPECT_EQ(result.exitStatus, kNothingCheckedStatus);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("--jobs"), std::string::npos) << result.err;
    struct stat status;
    EXPECT_NE(stat((folder + "/BadFiles.txt").c_str(), &status), 0);
  }
  // A count that is one checks as SONAUDIT_JOBS=1 does.
  const ProgramResult one = sandbox.Run({"-j", "1", PathForProgram(folder)});
  EXPECT_EQ(one.exitStatus, kProblemsFoundStatus);
  EXPECT_NE(ComparableLog(one.out).find("* 1 file is bad.\n"), std::string::npos) << one.out;
}

// The README's reader of the JSON lines, run as it stands there: it names
// each bad file with its reasons and ends with the run's status.
TEST(JsonOutput, TheReadmeReaderNamesTheBadFilesAndEndsWithTheStatus) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the recipe is a Linux shell's";
  const std::string recipe = CommandBlock(ReadmeSection("JSON output"), {"sonaudit --json", "json.loads"});
  const size_t placeholder = recipe.find("/music");
  ASSERT_NE(std::string::npos, placeholder) << "no reader of the JSON lines:\n" << recipe;
  ScratchFolder tools;
  ASSERT_EQ(0, symlink(ProgramUnderTest().command.back().c_str(), (tools.Path() + "/sonaudit").c_str()));
  RunSandbox sandbox;
  const std::string folder = sandbox.FilePath("album");
  mkdir(folder.c_str(), 0755);
  WriteWavpackFixture(folder + "/01 good.wv", ShortShape(StoredMd5::Correct));
  const WavpackFixture bad = WriteWavpackFixture(folder + "/02 bad.wv", ShortShape(StoredMd5::Wrong));
  std::string script = recipe;
  script.replace(placeholder, 6, "'" + folder + "'");
  ProgramRun run = sandbox.RunSettings({"-c", script});
  run.environment.push_back("PATH=" + tools.Path() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"));
  const ProgramResult result = RunCommand({"sh"}, run);
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << script << result.err;
  EXPECT_EQ(result.out, bad.path + "\n    md5: " + bad.storedMd5 + "\n   data: " + bad.dataMd5 +
                            "\n  Data didn't match stored MD5 hash.\n");
}
