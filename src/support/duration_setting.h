#pragma once
#include <cstdint>

// A duration as a person types it on the command line: whole numbers each
// followed by its unit, the units in falling order and each once: d (days),
// h, m, s; "90s", "45m", "2h", "1h30m", "30d". Nothing else is taken: no
// spaces, no fractions, no unit left out, no zero duration. False for any
// other text (or one too long to count).
bool ParseDurationSetting(const char* text, uint64_t* seconds);
