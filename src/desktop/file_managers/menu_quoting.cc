/*
 * Checks and quotes one argument for two readers: the Exec key, which undoes several layers of
 * escaping, and a POSIX shell.
 */
#include "desktop/file_managers/menu_quoting.h"

#include "support/utf8_character.h"

bool IsPlainUtf8(const char* text) {
  while (*text != '\0') {
    const unsigned char lead = static_cast<unsigned char>(*text);
    // Bytes from 0x80 up pass here and are judged by Utf8CharacterLength, whose 0 also keeps the
    // loop from standing still.
    if (lead < 0x20 || lead == 0x7F) return false;
    const size_t length = Utf8CharacterLength(text);
    if (length == 0) return false;
    text += length;
  }
  return true;
}

bool DesktopExecArgument(const char* argument, std::string* quoted) {
  if (argument == nullptr || !IsPlainUtf8(argument)) return false;
  quoted->assign(1, '"');
  for (const char* p = argument; *p != '\0'; ++p) {
    switch (*p) {
      case '"':
      case '`':
      case '$':
        // A path /a$b is stored as /a\\$b: the string step leaves \$, the quoting step $.
        quoted->append("\\\\");  // one backslash for the quoting, doubled for the string
        quoted->push_back(*p);
        break;
      case '\\':
        quoted->append("\\\\\\\\");  // "\\" for the quoting, each of them doubled for the string
        break;
      case '%':
        quoted->append("%%");
        break;
      default:
        quoted->push_back(*p);
    }
  }
  quoted->push_back('"');
  return true;
}

std::string ShellWord(const char* argument) {
  std::string word = "'";
  for (const char* p = argument; *p != '\0'; ++p) {
    // For example, it's becomes 'it'\''s'.
    if (*p == '\'')
      word += "'\\''";
    else
      word += *p;
  }
  return word + "'";
}
