#pragma once
#include <string>
#include <vector>

// The README's recipes as they stand there, for the tests that run them.

// The section of README.md with this heading (after "## "), up to the next
// section; empty when there is none.
std::string ReadmeSection(const std::string& heading);

// The first block of commands (lines indented by four spaces, without the
// indent) that holds every one of the given words; empty when none does.
std::string CommandBlock(const std::string& text, const std::vector<std::string>& words);
