#include <string>
#include <vector>

#include "desktop/console_style.h"
#include "platform/arguments.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "desktop/menu_store.h"
#include "platform/process_start.h"
#include "platform/scheduling.h"
#include "platform/shell.h"
#include "run/run_driver.h"
#include "run/wavpack_decoder.h"

int main(int argc, char** argv) {
  PrepareProcess();
  std::vector<std::string> arguments = ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  ConsoleStyle console(SystemConsole());
  WavpackDecoder decoder(SystemFileSystem());
  RunDriver driver(RunServices{SystemFileSystem(), SystemShell(), console, decoder, SystemClockSource(),
                                SystemScheduling(), SystemMenuStore()});
  return driver.Run(static_cast<int>(arguments.size()), pointers.data());
}
