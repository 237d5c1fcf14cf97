/*
 * Cuts commands out of the README by plain text search: first a section by its heading line, then
 * an indented block within it by the words it contains. The README is read again for each section,
 * and a miss at either step gives an empty string.
 */
#include "e2e/readme_recipes.h"

#include <sstream>

#include "common/wavpack_fixture.h"

std::string ReadmeSection(const std::string& heading) {
  const std::string readme = ReadWholeFile(SONAUDIT_README);
  // The line breaks on both sides make the heading match as a whole line.
  const size_t start = readme.find("\n## " + heading + "\n");
  if (start == std::string::npos) return "";
  // Searching from start + 1 passes over this section's own heading; a "### " subheading does not
  // end the section.
  const size_t end = readme.find("\n## ", start + 1);
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CommandBlock(const std::string& text, const std::vector<std::string>& words) {
  std::vector<std::string> blocks;
  std::istringstream lines(text);
  std::string line;
  bool inBlock = false;
  while (std::getline(lines, line)) {
    const bool indented = line.compare(0, 4, "    ") == 0;
    // A blank line ends a block, so commands parted by one are separate candidates.
    if (indented && !inBlock) blocks.emplace_back();
    if (indented) blocks.back() += line.substr(4) + "\n";
    inBlock = indented;
  }
  for (const std::string& block : blocks) {
    bool all = true;
    // Words match as substrings, in any order.
    for (const std::string& word : words) all = all && block.find(word) != std::string::npos;
    if (all) return block;
  }
  return "";
}
