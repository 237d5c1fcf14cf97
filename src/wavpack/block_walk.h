#pragma once
#include <cstdint>

class CheckProgress;
class WavpackStream;

// What a walk through a WavPack 4 or later stream's blocks found, none of
// them decoded: each block's own checksum and layout, and their order.
struct StreamBlocks {
  bool stopped = false;      // progress ended the run before the stream's end
  uint64_t frames = 0;       // the frames the blocks found hold, in order
  int badBlocks = 0;         // failed checksums, bytes between blocks, blocks out of order, a cut last block
  bool sumFound = false;     // a sound block holds the MD5 sum of the audio
};

// Walks the stream of a file of channels channels from its start to its
// end, telling progress the frames
// walked. A block without a checksum counts as bad: the walk is for files
// whose blocks carry them. Bytes after the last block (tags) are no block's and no damage. A
// failed read ends the walk; the stream keeps the fault.
StreamBlocks WalkBlocks(WavpackStream& stream, int channels, CheckProgress& progress);
