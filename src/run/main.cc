#include "desktop/console_style.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/menu_store.h"
#include "platform/shell.h"
#include "run/run_driver.h"
#include "run/wavpack_decoder.h"

int main(int argc, char** argv) {
  ConsoleStyle console(SystemConsole());
  WavpackDecoder decoder;
  RunDriver driver(RunServices{SystemFileSystem(), SystemShell(), console, decoder, SystemClockSource(),
                                SystemMenuStore()});
  return driver.Run(argc, argv);
}
