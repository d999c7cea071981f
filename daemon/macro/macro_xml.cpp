/*
 * Writes a list of ops as the XML macro file, with one Macro element holding an Op element per
 * step in list order. The tree is built with pugixml, saved to text, and then passed through a
 * small rewrite of the empty-element endings. An input without a file name refuses the whole
 * macro, so no partial file is returned.
 */
#include "macro/macro_xml.h"

#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

#include "macro/macro_inputs.h"

namespace orvanta::daemon::macro {

namespace {

// The file format's own version (the one current exports carry).
constexpr int kProfileMajorVersion = 1;
constexpr int kProfileMinorVersion = 5;

// The library writes an empty element as `<Op ... />`; the switcher's software writes `<Op .../>`.
// A quote is always escaped inside a value, so `" />` only ever closes a tag.
std::string without_space_before_empty_close(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '"' && text.compare(i + 1, 3, " />") == 0) {
      out += "/>";
      // Together with the loop's own step this skips the three characters just replaced: "50" />
      // comes out as "50"/>.
      i += 3;
    }
  }
  return out;
}

}  // namespace

// Goes through the 16.16 value so the file shows what the stored form would hold, to six
// significant digits: a size of 333 becomes 21823 and prints as 0.332993, while 500 prints as 0.5.
std::string file_number(OpKind kind, int units) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", fixed_point_value(kind, units) / 65536.0);
  return text;
}

Result<std::string> macro_xml(const MacroFileInfo& info, const MacroOps& ops) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node profile = document.append_child("Profile");
  profile.append_attribute("majorVersion") = kProfileMajorVersion;
  profile.append_attribute("minorVersion") = kProfileMinorVersion;
  profile.append_attribute("product") = info.product.c_str();
  pugi::xml_node macro = profile.append_child("MacroPool").append_child("Macro");
  macro.append_attribute("index") = info.index;
  macro.append_attribute("name") = info.name.c_str();
  macro.append_attribute("description") = info.description.c_str();
  for (const MacroOp& op : ops) {
    pugi::xml_node node = macro.append_child("Op");
    // The id is a string_view and pugixml wants a zero-terminated string, hence the temporary; the
    // attribute keeps its own copy.
    node.append_attribute("id") = std::string(op_xml_id(op.kind)).c_str();
    const std::string value_name(op_value_attribute(op.kind));
    if (op.kind == OpKind::Sleep) {
      node.append_attribute(value_name.c_str()) = op.value;
      // A sleep belongs to no engine or box, so it gets neither attribute.
      continue;
    }
    node.append_attribute("superSource") = op.super_source;
    node.append_attribute("boxIndex") = op.box;
    std::string value;
    if (op.kind == OpKind::BoxInput) {
      auto name = macro_input_name(op.value);
      if (!name) {
        // Boxes count from 0 in an op but from 1 in the message.
        return Error{"Box " + std::to_string(op.box + 1) + " shows input " + std::to_string(op.value) +
                     ", which a macro file has no name for; choose another input for it."};
      }
      value = *name;
    } else if (is_flag(op.kind)) {
      value = op.value != 0 ? "True" : "False";
    } else {
      value = file_number(op.kind, op.value);
    }
    node.append_attribute(value_name.c_str()) = value.c_str();
  }
  profile.append_child("MacroControl").append_attribute("loop") = "False";
  std::ostringstream text;
  document.save(text, "    ", pugi::format_indent, pugi::encoding_utf8);
  return without_space_before_empty_close(text.str());
}

}  // namespace orvanta::daemon::macro
