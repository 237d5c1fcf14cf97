/*
 * Resolves the build's corpus path on each call, so presence is judged by the folder itself, and
 * turns its absence into a message.
 */
#include "common/shared_corpus.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

std::string SharedCorpusFolder() {
  char folder[PATH_MAX];
  struct stat status;
  // realpath also accepts a plain file, so the type is checked separately.
  if (realpath(SONAUDIT_CORPUS, folder) == nullptr || stat(folder, &status) != 0 || !S_ISDIR(status.st_mode))
    return "";
  return folder;
}

std::string SharedCorpusMissing() {
  if (!SharedCorpusFolder().empty()) return "";
  return std::string("the shared corpus of real WavPack files is not at ") + SONAUDIT_CORPUS +
         " (beside the repository, not in it)";
}

bool SharedCorpusRequired() {
  const char* required = getenv("SONAUDIT_REQUIRE_CORPUS");
  return required != nullptr && required[0] != '\0';
}
