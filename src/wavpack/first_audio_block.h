#pragma once
#include <wavpack/wavpack.h>

class WavpackStream;

// The header of the first block with audio in a WavPack 4 or later file,
// found the way libwavpack finds it: the first header it would accept within
// the first megabyte. A file that lost its beginning starts with a later
// block, whose header still states the whole file's length. False when there
// is none (a WavPack 1 to 3 file, no WavPack at all, a failed read). Leaves
// the stream at its start. *correctionFileWritten tells whether the
// encoder's configuration in that block records that a correction file was
// written (only the file's very first block carries it).
bool FindFirstAudioBlock(WavpackStream& stream, WavpackHeader* header, bool* correctionFileWritten);

// Whether a correction file's first block is a correction block for a file
// whose first block with audio begins at frame fileFirstFrame and holds
// fileFirstFrames frames: a hybrid block that holds no audio of
// its own (a .wv file copied or renamed to the correction file's name holds
// its lossy audio), at the file's first block (or earlier, where the file
// lost its beginning) and as long. Leaves the stream where it stood.
bool IsCorrectionFileOf(WavpackStream& correction, int64_t fileFirstFrame, uint32_t fileFirstFrames);
