#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "check/piece_reading.h"
#include "desktop/menu_store.h"
#include "log/console_style.h"
#include "platform/arguments.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/descriptors.h"
#include "platform/file_system.h"
#include "platform/process_start.h"
#include "platform/processors.h"
#include "platform/progress_request.h"
#include "platform/scheduling.h"
#include "platform/shell.h"
#include "run/run_driver.h"
#include "wavpack/wavpack_decoder.h"

int main(int argc, char** argv) {
  PrepareProcess();
  WatchProgressRequests();
  std::vector<std::string> arguments = ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  ConsoleStyle console(SystemConsole());
  // Every check of the run reads through it: the devices' turns and the
  // pieces' memory are the run's, shared by all. Never destroyed: after an
  // aborted run, checks let go on their threads may still be ending (closing
  // their files, handing back their pieces) as the program returns.
  static PieceReading& pieceReading = *new PieceReading;
  WavpackDecoder decoder(SystemFileSystem(), pieceReading);
  RunDriver driver(RunServices{
      SystemFileSystem(), SystemShell(), console, decoder, SystemClockSource(), SystemScheduling(),
      SystemMenuStore(),
      [] { return std::unique_ptr<AudioDecoder>(new WavpackDecoder(SystemFileSystem(), pieceReading)); },
      UsableProcessorCount, std::getenv("SONAUDIT_JOBS"), OpenFileLimit, TakeProgressRequest});
  return driver.Run(static_cast<int>(arguments.size()), pointers.data());
}
