#pragma once
#include <functional>
#include <memory>

class AudioDecoder;
class ClockSource;
class ConsoleStyle;
class FileSystem;
class MenuStore;
class Scheduling;
class Shell;

// What a run works through: the platform's services and the decoder. The
// program hands in the real ones; the tests hand in fakes.
struct RunServices {
  FileSystem& fileSystem;
  Shell& shell;
  ConsoleStyle& console;
  AudioDecoder& decoder;  // checks the files of a run on one thread
  ClockSource& clockSource;
  Scheduling& scheduling;
  MenuStore& menuStore;  // the folder menu command's store, held to the end of the run
  // Makes a decoder for each thread of a run that checks files side by
  // side; without it every run checks one file at a time.
  std::function<std::unique_ptr<AudioDecoder>()> makeDecoder;
  // The processors the process may run on, asked only when SONAUDIT_JOBS
  // does not set the number: a run set to one job makes no call of it.
  int (*countProcessors)();
  const char* jobsSetting;  // SONAUDIT_JOBS, nullptr when not set
  // How many files the process may hold open at once; without it, as many
  // as it likes.
  int (*openFileLimit)() = nullptr;
  // Whether someone asked for a line of the run's progress since the last
  // call (SIGUSR1); without it no one asks.
  bool (*progressRequested)() = nullptr;
};
