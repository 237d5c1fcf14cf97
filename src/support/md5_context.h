#pragma once
#include <cstddef>
#include <cstdint>

// Incremental MD5 message digest (RFC 1321). The verifier feeds it the
// decoded audio of one file, chunk by chunk, and compares the result with the
// sum WavPack stored in the file.
//
// A plain record without heap parts: it can live anywhere, is reused from file
// to file through Init, and never allocates.
struct Md5Context {
  // Starts a new message: the initial chaining values, no bits counted.
  void Init();

  // Appends `length` bytes (0 allowed) to the message.
  void Update(const void* bytes, uint32_t length);

  // Pads the message, compresses the last block(s) and writes the digest:
  // A, B, C, D in this order, each least significant byte first. The context
  // must be initialised again before it is used for another message.
  void Finish(unsigned char digest[16]);

  uint32_t state[4];       // chaining values A, B, C, D
  uint32_t bitCount[2];    // message length in bits modulo 2^64, low word first
  unsigned char block[64]; // the first (bitCount[0] / 8) % 64 bytes are pending input

 private:
  // Compresses the 64 bytes of `block` into `state`.
  void Transform();

  // Compresses `blockCount` whole 64-byte blocks starting at `bytes` into
  // `state`. Update hands it the caller's bytes directly, so whole blocks of
  // input are never copied into `block` first.
  static void CompressBlocks(uint32_t state[4], const unsigned char* bytes, size_t blockCount);
};
