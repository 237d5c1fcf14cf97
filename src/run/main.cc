#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/menu_store.h"
#include "log/console_style.h"
#include "platform/arguments.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/descriptors.h"
#include "platform/file_system.h"
#include "platform/process_start.h"
#include "platform/processors.h"
#include "platform/scheduling.h"
#include "platform/shell.h"
#include "run/run_driver.h"
#include "wavpack/wavpack_decoder.h"

int main(int argc, char** argv) {
  PrepareProcess();
  std::vector<std::string> arguments = ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  ConsoleStyle console(SystemConsole());
  WavpackDecoder decoder(SystemFileSystem());
  RunDriver driver(RunServices{
      SystemFileSystem(), SystemShell(), console, decoder, SystemClockSource(), SystemScheduling(),
      SystemMenuStore(), [] { return std::unique_ptr<AudioDecoder>(new WavpackDecoder(SystemFileSystem())); },
      UsableProcessorCount, std::getenv("SONAUDIT_JOBS"), OpenFileLimit});
  return driver.Run(static_cast<int>(arguments.size()), pointers.data());
}
