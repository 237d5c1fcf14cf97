#include "desktop/file_managers/thunar_action_entry.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

#include "desktop/file_managers/menu_quoting.h"
#include "desktop/file_managers/terminal_launcher.h"
#include "platform/posix/xdg_folders.h"

namespace {

// Comments, the declaration and the whitespace between elements are kept, so
// that the file is written back as the user left it, ours aside.
const unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration |
                               pugi::parse_doctype | pugi::parse_pi | pugi::parse_ws_pcdata;

const char kEmptyFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";

bool Parse(const std::string& text, pugi::xml_document& document) {
  return document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8) &&
         document.child("actions") != nullptr;
}

pugi::xml_node OurAction(const pugi::xml_document& document) {
  for (pugi::xml_node action : document.child("actions").children("action")) {
    if (std::strcmp(action.child_value("unique-id"), ThunarActionEntry::kUniqueId) == 0) return action;
  }
  return pugi::xml_node();
}

std::string Printed(const pugi::xml_node& node) {
  std::ostringstream text;
  node.print(text, "", pugi::format_raw, pugi::encoding_utf8);
  return text.str();
}

}  // namespace

ThunarActionEntry::ThunarActionEntry(const char* program, const char* name, const char* placement)
    : FileManagerEntry({program, name, Base::Config, "Thunar", kFileName, 0644, placement, ""}, kLongestFile) {
  file.KeepPermissions();
}

bool ThunarActionEntry::StartingDocument(pugi::xml_document& document) const {
  std::string text;
  if (file.Exists()) return file.Read(&text) && Parse(text, document);
  // A system's file that cannot be read or parsed is no start: the next is.
  for (const std::string& folder : SystemConfigFolders()) {
    if (ReadWholeRegularFile(folder + "/Thunar/uca.xml", kLongestFile, &text) && Parse(text, document)) return true;
  }
  return Parse(kEmptyFile, document);
}

bool ThunarActionEntry::ReadCommand(std::string* value) {
  std::string text;
  pugi::xml_document document;
  if (!file.Read(&text) || !Parse(text, document)) return false;
  const pugi::xml_node action = OurAction(document);
  if (action == nullptr) return false;
  *value = Printed(action);
  return true;
}

bool ThunarActionEntry::WriteCommand(const char* text) {
  pugi::xml_document document;
  pugi::xml_document ours;
  if (text == nullptr || !StartingDocument(document) || !ours.load_string(text, kParseOptions) ||
      ours.child("action") == nullptr)
    return false;
  pugi::xml_node actions = document.child("actions");
  const pugi::xml_node old = OurAction(document);
  if (old != nullptr) {
    actions.insert_copy_before(ours.child("action"), old);
    actions.remove_child(old);
  } else {
    // After the last action, on a line of its own as Thunar writes them.
    pugi::xml_node last = actions.last_child();
    if (last.type() != pugi::node_pcdata) {
      last = actions.append_child(pugi::node_pcdata);
      last.set_value("\n");
    }
    actions.insert_child_before(pugi::node_pcdata, last).set_value("\n");
    actions.insert_copy_before(ours.child("action"), last);
  }
  return WriteDocument(document);
}

bool ThunarActionEntry::WriteDocument(const pugi::xml_document& document) {
  // Each node outside the list (the declaration, comments) on a line of its
  // own, as they stood.
  std::string written;
  for (const pugi::xml_node& node : document.children()) written += Printed(node) + "\n";
  return file.Write(written);
}

bool ThunarActionEntry::RemoveCommand() {
  std::string text;
  pugi::xml_document document;
  if (!file.Read(&text) || !Parse(text, document)) return false;
  pugi::xml_node actions = document.child("actions");
  const pugi::xml_node ours = OurAction(document);
  if (ours == nullptr) return true;
  // The line break Thunar writes before each action goes with ours.
  const pugi::xml_node before = ours.previous_sibling();
  if (before.type() == pugi::node_pcdata) actions.remove_child(before);
  actions.remove_child(ours);
  return WriteDocument(document);
}

bool ThunarActionEntry::CommandFor(const char* programPath, std::string* command) {
  Refuse(kNotPlainTextReason);
  if (programPath == nullptr || programPath[0] != '/' || !IsPlainUtf8(programPath)) return false;
  pugi::xml_document document;
  if (!StartingDocument(document)) {
    Refuse("your uca.xml can't be read as Thunar's actions, so it is left as it is");
    return false;
  }

  std::string line;
  for (char c : LauncherShellWords(programPath)) line += c == '%' ? std::string("%%") : std::string(1, c);
  line += " %F";  // every item selected, to one run
  // Laid out as Thunar writes its actions; <directories/> offers it on
  // folders. An empty element has no text node, as it has when read back.
  pugi::xml_document action;
  pugi::xml_node node = action.append_child("action");
  const char* const children[][2] = {
      {"icon", "audio-x-generic"},
      {"name", "Sonaudit"},
      {"submenu", nullptr},
      {"unique-id", kUniqueId},
      {"command", line.c_str()},
      {"description", "Check the WavPack files of this folder"},
      {"range", nullptr},
      {"patterns", "*"},
      {"directories", nullptr},
  };
  for (const auto& child : children) {
    node.append_child(pugi::node_pcdata).set_value("\n\t");
    pugi::xml_node element = node.append_child(child[0]);
    if (child[1] != nullptr) element.append_child(pugi::node_pcdata).set_value(child[1]);
  }
  node.append_child(pugi::node_pcdata).set_value("\n");
  *command = Printed(node);
  return true;
}
