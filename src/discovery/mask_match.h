#pragma once

// Whether a whole name matches a wildcard mask: "*" matches any run of
// characters (the empty one too), "?" exactly one, every other character
// itself without regard to the case of A-Z. "*.wv" matches a.WV, not a.wvc.
bool MatchesMask(const char* name, const char* mask);
