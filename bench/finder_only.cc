// Lists the .wv files below a folder with the program's own finder and
// prints how many it found: the discovery half of a run, without decoding.
#include <cstdio>

#include "discovery/file_finder.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: finder_only FOLDER\n");
    return 2;
  }
  FileFinder finder(SystemFileSystem());
  finder.Search(SortOrder::ByPath, false, argv[1], "*.wv");
  printf("%d\n", finder.Count());
  return 0;
}
