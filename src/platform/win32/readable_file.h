#pragma once
#include <memory>
#include <string>

#include "platform/file_system.h"

// Opens a regular file on a disk for reading, for a read from start to end.
// Others may go on reading and writing it meanwhile, as they may while the
// C runtime reads a file; a program that holds it without sharing makes the
// open fail with the system's reason.
std::unique_ptr<ReadableFile> OpenWin32ReadableFile(const char* path, std::string* message);
