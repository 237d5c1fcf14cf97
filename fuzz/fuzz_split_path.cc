// The run driver splits every file path into folder and name to print a
// header when the folder changes. Checked: the parts put back together with
// the separator give the source; FolderPart and NamePart agree with SplitPath;
// an output that is also the source, or shares its buffer, comes out right.

#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/path_style.h"
#include "platform/text.h"
#include "support/shared_string.h"

static bool Equals(const SharedString& s, const std::string& expected) {
  return s.Length() == expected.size() && std::memcmp(s.Text(), expected.data(), expected.size()) == 0 &&
         s.Text()[s.Length()] == '\0';
}

// The last separator found by walking the text byte by byte (UTF-8 never has
// a separator byte inside a longer character).
static const char* ModelLastSeparator(const char* text) {
  const char* last = nullptr;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == kPathSeparator) last = p;
  }
  return last;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const std::string path = AsCText(input.Rest());
  const char* separator = LastPathSeparator(path.c_str());
  FUZZ_CHECK(separator == ModelLastSeparator(path.c_str()), "LastPathSeparator");

  // The expected parts, from the model's separator.
  std::string folder;
  std::string name = path;
  if (separator != nullptr) {
    size_t p = static_cast<size_t>(separator - path.c_str());
    folder = p == 0 ? std::string(1, kPathSeparator) : path.substr(0, p);
    name = path.substr(p + 1);
  }

  SharedString source(path.c_str());
  {
    SharedString folderPart("left alone");
    SharedString namePart("left alone");
    SharedString::SplitPath(source, folderPart, namePart);
    if (path.empty()) {
      FUZZ_CHECK(Equals(folderPart, "left alone") && Equals(namePart, "left alone"), "an empty source assigns nothing");
    } else {
      // Put back together: folder + separator + name is the source; a
      // separator at the very start is the folder itself. The name never
      // holds a separator.
      std::string gotFolder(folderPart.Text(), folderPart.Length());
      std::string gotName(namePart.Text(), namePart.Length());
      FUZZ_CHECK(gotName.find(kPathSeparator) == std::string::npos, "a separator in the name");
      if (separator == nullptr) {
        FUZZ_CHECK(gotFolder.empty() && gotName == path, "a path without a separator");
      } else if (separator == path.c_str()) {
        FUZZ_CHECK(gotFolder == std::string(1, kPathSeparator) && kPathSeparator + gotName == path, "reassembly at the root");
      } else {
        FUZZ_CHECK(gotFolder + kPathSeparator + gotName == path, "reassembly");
      }
      FUZZ_CHECK(Equals(folderPart, folder), "SplitPath folder");
      FUZZ_CHECK(Equals(namePart, name), "SplitPath name");
    }
  }
  if (!path.empty()) {
    FUZZ_CHECK(Equals(SharedString::FolderPart(source), folder), "FolderPart");
    FUZZ_CHECK(Equals(SharedString::NamePart(source), name), "NamePart");

    // Outputs that share the source's buffer must not write into it.
    SharedString sharedFolder(source);
    SharedString sharedName(source);
    SharedString::SplitPath(source, sharedFolder, sharedName);
    FUZZ_CHECK(Equals(sharedFolder, folder) && Equals(sharedName, name), "outputs sharing the source");
    FUZZ_CHECK(Equals(source, path), "the source changed");

    // The source as one of the outputs.
    SharedString asFolder(path.c_str());
    SharedString otherName;
    SharedString::SplitPath(asFolder, asFolder, otherName);
    FUZZ_CHECK(Equals(asFolder, folder) && Equals(otherName, name), "the source as the folder");
    SharedString asName(path.c_str());
    SharedString otherFolder;
    SharedString::SplitPath(asName, otherFolder, asName);
    FUZZ_CHECK(Equals(otherFolder, folder) && Equals(asName, name), "the source as the name");
  }
  FUZZ_CHECK(LastPathSeparator(nullptr) == nullptr, "a null text has no separator");
  return 0;
}
