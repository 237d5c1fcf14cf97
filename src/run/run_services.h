#pragma once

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
  AudioDecoder& decoder;
  ClockSource& clockSource;
  Scheduling& scheduling;
  MenuStore& menuStore;  // the folder menu command's store, held to the end of the run
};
