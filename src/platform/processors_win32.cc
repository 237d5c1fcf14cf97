/*
 * Counts the set bits of the process's affinity mask.
 */
#include "platform/processors.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int UsableProcessorCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  int count = 0;
  // Each step clears the lowest set bit: 0b1011, 0b1010, 0b1000, 0 counts 3.
  for (; process != 0; process &= process - 1) ++count;
  return count < 1 ? 1 : count;
}
