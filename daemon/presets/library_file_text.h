#pragma once
// The stored library file's text: `{"schemaVersion": 1, "presets": [...]}` indented by two, byte for
// byte what dumping that object would give, but written record by record into one text so that no
// second tree of the whole library is built to write it.
#include <string>

#include "presets/library_snapshot.h"

namespace orvanta::daemon {

std::string library_file_text(const PresetRecords& records);

}  // namespace orvanta::daemon
