#pragma once
// "window.json": where the main window stood when the Shell last ended, so the next start opens it
// there again. Losing the file costs only the place: a missing or unreadable one means the first
// launch's size.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "host/facilities.h"

namespace orvanta::documents {

inline constexpr const char* kWindowPlaceFile = "window.json";

// The window's size at the first launch, and whenever the stored place cannot be used.
inline constexpr host::Area kFirstLaunchArea{0, 0, 800, 600};

// The place stored in the text: an object with integer `x`, `y`, `width`, `height` and a boolean
// `maximized`. Anything else, or a size below one pixel, is refused with the reason.
Result<host::WindowPlace> parse_window_place(std::string_view text);
std::string window_place_text(const host::WindowPlace& place);

// The stored place as it can be used on today's screens (their available areas): kept when enough of
// its top edge lies on one screen for the title bar to be grabbed, with its size cut to that screen;
// none when no screen holds it (a screen unplugged since) or no screen is known.
std::optional<host::WindowPlace> place_on_screens(const host::WindowPlace& stored,
                                                  const std::vector<host::Area>& screens);

// None for a missing file; a message for one that cannot be read or parsed.
Result<std::optional<host::WindowPlace>> load_window_place(const std::filesystem::path& file);

// Replaces the file atomically. Fails with "Could not save the window's place: …".
Status save_window_place(const std::filesystem::path& file, const host::WindowPlace& place);

}  // namespace orvanta::documents
