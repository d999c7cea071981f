#include "presets/library_file_text.h"

#include "presets/preset_records.h"

namespace orvanta::daemon {

std::string library_file_text(const PresetRecords& records, std::size_t expected_bytes) {
  std::string text;
  // A little over, so a record that grew by a few bytes does not double the text at the very end.
  text.reserve(expected_bytes + expected_bytes / 64 + 256);
  text += "{\n  \"schemaVersion\": " + std::to_string(kPresetSchemaVersion) + ",\n  \"presets\": ";
  if (records.empty()) return text + "[]\n}";
  text += "[\n";
  // The serializer dump() itself uses, with each record one level inside the list; invalid text in a
  // record fails the write as dumping the whole file would.
  nlohmann::detail::serializer<Json> out(nlohmann::detail::output_adapter<char, std::string>(text), ' ');
  for (std::size_t i = 0; i < records.size(); ++i) {
    text += i == 0 ? "    " : ",\n    ";
    out.dump(*records[i], /*pretty_print=*/true, /*ensure_ascii=*/false, /*indent_step=*/2, /*current_indent=*/4);
  }
  text += "\n  ]\n}";
  return text;
}

}  // namespace orvanta::daemon
