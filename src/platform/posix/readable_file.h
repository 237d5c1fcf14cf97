#pragma once
#include <memory>
#include <string>

#include "platform/file_system.h"

// Opens a regular file for reading, whatever its path's length. The open
// does not block (a FIFO at the name would wait for a writer) and what was
// opened is checked to be a regular file before anything is read from it.
std::unique_ptr<ReadableFile> OpenPosixReadableFile(const char* path, std::string* message);
