#include "discovery/file_finder.h"

void FileFinder::AddFile(const char* path) {
  FoundFile file;
  file.path.AssignText(path);
  files_.push_back(file);
}
