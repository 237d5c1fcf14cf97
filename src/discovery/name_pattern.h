#pragma once

// Whether a whole name matches a pattern as Windows' own matching takes it
// (FindFirstFileW, dir), character by character, letter case folded as the
// file system folds it (NameCaseFolded): "*" matches any run of characters,
// the empty one too, and "?" exactly one character, whatever its length in
// UTF-8 ("?.wv" names é.wv and 日.wv). A "." followed by "*" or "?", or ending
// the pattern, also matches the end of a name that has no dot there, and a
// "*" before a "." never runs past the name's last dot. So "*.*" names every
// name, with an extension or without ("CD2"), and a pattern that ends in "."
// names those without an extension: "CD?." names CD2, not CD2.flac; "*."
// every name without a dot.
bool MatchesNamePattern(const char* name, const char* pattern);
