#include "run/menu_selection.h"

namespace {

const char kFileScheme[] = "file://";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each %XX as the byte it stands for.
bool PercentDecoded(const std::string& text, std::string* decoded) {
  decoded->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded->push_back(text[i]);
      continue;
    }
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    // A zero byte would end the path early and name another file; an
    // escaped slash would split a name in two ("a%2F..%2F.." climbs out of
    // the folder selected), and no name holds one.
    const char byte = static_cast<char>(high * 16 + low);
    if (low < 0 || byte == '\0' || byte == '/') return false;
    decoded->push_back(byte);
    i += 2;
  }
  return true;
}

}  // namespace

bool LocalPathOfUri(const std::string& uri, std::string* path) {
  const size_t schemeLength = sizeof kFileScheme - 1;
  if (uri.compare(0, schemeLength, kFileScheme) != 0) return false;
  const size_t pathStart = uri.find('/', schemeLength);
  if (pathStart == std::string::npos) return false;
  const std::string host = uri.substr(schemeLength, pathStart - schemeLength);
  // A host names another computer; only this one's own name is this one.
  if (!host.empty() && host != "localhost") return false;
  return PercentDecoded(uri.substr(pathStart), path);
}

MenuSelection ReadMenuSelection(const std::vector<std::string>& items) {
  MenuSelection selection;
  for (const std::string& item : items) {
    std::string path;
    if (!item.empty() && item[0] == '/')
      selection.paths.push_back(item);
    else if (LocalPathOfUri(item, &path))
      selection.paths.push_back(path);
    else
      selection.refused.push_back(item);
  }
  return selection;
}
