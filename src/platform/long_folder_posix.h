#pragma once

// Opens a folder whose path may be longer than PATH_MAX, one stretch of whole
// components at a time, so that nothing below a deep folder is out of reach
// for its path length. The empty text is the root. The folders on the way are
// only passed through (O_PATH), as a plain open would; the folder itself is
// opened with these flags. A descriptor, or -1.
int OpenLongFolder(const char* folder, int flags);
