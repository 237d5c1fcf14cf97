#pragma once
#include <string>
#include <vector>

#include "platform/shell.h"

// A desktop that notes the documents it was asked to open.
class RecordingShell : public Shell {
 public:
  bool hasDesktop = false;
  std::vector<std::string> opened;

  bool OpenDocument(const char* path) override {
    if (!hasDesktop) return false;
    opened.push_back(path);
    return true;
  }
};
