#pragma once
#include <cstddef>

// Reverses the order of the bits in each byte: DSD sources that store the
// least significant bit first (DSF) are digested in their own bit order.
unsigned char ReversedBits(unsigned char byte);
void ReverseBits(unsigned char* bytes, size_t length);
