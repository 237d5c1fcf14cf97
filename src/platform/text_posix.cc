/*
 * Folder texts are compared and measured in raw bytes, without case folding.
 */
#include "platform/text.h"

#include <cstring>

bool SameFolderText(const char* a, const char* b, size_t length) { return std::memcmp(a, b, length) == 0; }

size_t PathCharacterCount(const char* text) { return text != nullptr ? std::strlen(text) : 0; }
