#pragma once
#include <string>
#include <vector>

// What a folder-menu entry passes after `--from-menu`: the items selected in
// the file manager, as URIs. Only what lies on this computer can be checked:
// a file:// URI (percent-decoded; with no host or "localhost") or an
// absolute path. Anything else, such as an item in the trash (trash:///...)
// or on a network place (smb://, sftp://), is refused, never taken as a
// relative path; so is an empty item, which names nothing.
struct MenuSelection {
  std::vector<std::string> paths;    // the local items, in the order given
  std::vector<std::string> refused;  // the others, as given
};

MenuSelection ReadMenuSelection(const std::vector<std::string>& items);

// The local path a file:// URI names; false for any other URI, or one that
// is not well formed (a stray '%', an encoded zero byte).
bool LocalPathOfUri(const std::string& uri, std::string* path);
