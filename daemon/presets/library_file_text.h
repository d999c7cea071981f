#pragma once
// The stored library file's text: `{"schemaVersion": 1, "presets": [...]}` indented by two, byte for
// byte what dumping that object would give, but written record by record into one text so that no
// second tree of the whole library is built to write it.
#include <cstddef>
#include <string>

#include "presets/library_snapshot.h"

namespace orvanta::daemon {

// `expected_bytes`, the size the text is likely to take (the file as last written), is reserved at
// once, so a large text is not copied and mapped again each time it doubles.
std::string library_file_text(const PresetRecords& records, std::size_t expected_bytes = 0);

}  // namespace orvanta::daemon
