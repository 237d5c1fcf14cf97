#pragma once
#include <string>
#include <vector>

// The intact files that the damage test spoils: one of every shape the
// program meets (widths, float, channel counts, DSD, hybrid with and without
// a correction file, unknown length) and copies of the real-world corpus.
struct PristineSource {
  std::string name;  // letters, digits and "_": usable in a test name
  std::string wvPath;
  std::string correctionPath;  // empty: no correction file
  // The correction file of another encode of the same shape; empty: none.
  std::string foreignCorrectionPath;
};

// Every source name, in a fixed order.
std::vector<std::string> DamageSourceNames();

// Whether the source is made by the wavpack command-line encoder (which must
// then be on PATH).
bool DamageSourceNeedsEncoder(const std::string& name);

// Makes the named source in folder. Throws std::runtime_error on failure.
PristineSource MakeDamageSource(const std::string& name, const std::string& folder);
