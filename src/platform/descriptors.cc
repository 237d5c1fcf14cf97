/*
 * Keeps one tally per thread, so counting needs no lock; nothing resets it.
 */
#include "platform/descriptors.h"


namespace {

thread_local uint64_t shortages = 0;

}  // namespace

uint64_t DescriptorShortagesOnThisThread() { return shortages; }

void NoteOpenFailure(int systemError) {
  if (IsDescriptorShortage(systemError)) ++shortages;
}
