/*
 * Checks the choices of a macro request and derives the default name and description from a
 * preset's name. A JSON body is first flattened by macro_parameters_of_body into the text pairs a
 * query has, so parse_macro_request holds the range checks for both. Parsing stops at the first
 * bad value, and absent parameters leave the defaults of MacroRequest in place.
 */
#include "macro/macro_request.h"

#include <charconv>
#include <utility>

#include "macro/macro_xml.h"

namespace orvanta::daemon::macro {

namespace {

// The whole text must be a number that fits an int: "5.0", "+5", " 5" and "12a" give none, as does
// an overflow. "-1" does parse and is left to the callers' range checks.
std::optional<int> whole_number_text(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Null means absent, which callers treat differently from a value that is present but empty. The
// pointer refers into the map, so it is good only while that entry exists.
const std::string* find(const std::map<std::string, std::string>& parameters, const std::string& name) {
  const auto it = parameters.find(name);
  return it == parameters.end() ? nullptr : &it->second;
}

}  // namespace

Result<MacroRequest> parse_macro_request(const std::map<std::string, std::string>& parameters) {
  MacroRequest request;
  if (const std::string* text = find(parameters, "superSourceId")) {
    const auto id = whole_number_text(*text);
    if (!id || *id < 0 || *id > 1) {
      return Error{"The SuperSource engine (superSourceId) of a macro must be 0 or 1."};
    }
    request.super_source_id = *id;
  }
  if (const std::string* text = find(parameters, "from")) {
    if (text->empty()) return Error{"The start of the macro (from) must be switcher or the id of a preset."};
    // The word "switcher" leaves from_preset unset, the same as leaving the parameter out, so it
    // cannot serve as a preset's id here.
    if (*text != "switcher") request.from_preset = *text;
  }
  if (const std::string* text = find(parameters, "index")) {
    const auto index = whole_number_text(*text);
    if (!index || *index < 0 || *index >= kMacroSlots) {
      return Error{"The macro slot (index) must be a whole number from 0 to " + std::to_string(kMacroSlots - 1) + "."};
    }
    request.index = *index;
  }
  if (const std::string* text = find(parameters, "name")) {
    if (text->empty()) return Error{"The macro's name (name) must not be empty."};
    // The limit counts UTF-8 bytes, not characters, so a name with accented letters reaches it
    // sooner.
    if (text->size() > kMaxMacroNameBytes) {
      return Error{"The macro's name (name) may hold at most " + std::to_string(kMaxMacroNameBytes) +
                   " bytes; this one has " + std::to_string(text->size()) + "."};
    }
    request.name = *text;
  }
  if (const std::string* text = find(parameters, "switcherFrameRate")) {
    const auto rate = whole_number_text(*text);
    if (!rate || *rate < 1 || *rate > kMaxSwitcherFrameRateHz) {
      return Error{"The switcher's frame rate (switcherFrameRate) must be a whole number of frames a second from 1 to " +
                   std::to_string(kMaxSwitcherFrameRateHz) + ", such as 25, 30, 50 or 60."};
    }
    request.switcher_frame_rate_hz = *rate;
  }
  // A lower rate than the show's makes a long move's macro smaller; the frames still follow the planner.
  if (const std::string* text = find(parameters, "animationRate")) {
    const auto rate = whole_number_text(*text);
    if (!rate || *rate < kMinMacroAnimationRateHz || *rate > kMaxMacroAnimationRateHz) {
      return Error{"The macro's animation rate (animationRate) must be a whole number of frames a second from " +
                   std::to_string(kMinMacroAnimationRateHz) + " to " + std::to_string(kMaxMacroAnimationRateHz) + "."};
    }
    request.animation_rate_hz = *rate;
  }
  return request;
}

Result<std::map<std::string, std::string>> macro_parameters_of_body(const Json& body) {
  std::map<std::string, std::string> parameters;
  for (const char* member : {"superSourceId", "index", "switcherFrameRate", "animationRate"}) {
    if (!body.contains(member) || body[member].is_null()) continue;
    const Json& value = body[member];
    // The string "5" dumps with its quotes and 5.0 dumps as 5.0, so whole_number_text refuses both
    // later, with the message for that parameter.
    parameters[member] = value.is_number_integer() ? std::to_string(value.get<long long>()) : value.dump();
  }
  const std::pair<const char*, const char*> texts[] = {
      {"from", "The start of the macro (from) must be switcher or the id of a preset."},
      {"name", "The macro's name (name) must be text."},
  };
  for (const auto& [member, refusal] : texts) {
    if (!body.contains(member) || body[member].is_null()) continue;
    // Text members are checked here because parse_macro_request could not tell: the number 7, once
    // turned into text, would pass as a preset id or a name.
    if (!body[member].is_string()) return Error{refusal};
    parameters[member] = body[member].get<std::string>();
  }
  return parameters;
}

namespace {

// text[cut] is the first byte dropped. With a limit of 63 and a two-byte character at bytes 62 and
// 63, byte 63 is a continuation, so the cut moves to 62 and the whole character goes.
std::string cut_between_characters(const std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t cut = max_bytes;
  // Step back over continuation bytes so the cut falls between two characters.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::string macro_name_from(const std::string& preset_name) { return cut_between_characters(preset_name, kMaxMacroNameBytes); }

// The prefix takes 9 of the 127 bytes, which leaves 118 for the preset's name.
std::string macro_description_for(const std::string& preset_name) {
  return cut_between_characters("Orvanta: " + preset_name, kMaxMacroDescriptionBytes);
}

}  // namespace orvanta::daemon::macro
