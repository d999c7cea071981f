/*
 * Implements a login item as one small file whose presence and text decide whether it is on.
 * EntryFileLoginItems asks its EntryFormat where the file lives and what it says, and leaves the
 * disk work to write_entry, remove_entry and read_entry. It keeps no on/off flag: each call works
 * out the path again and goes to the disk, so a change made outside the program is seen at the
 * next call.
 */
#include "host/login_items_files.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "util/file_io.h"
#include "util/utf8.h"

namespace orvanta::host::login_files {

namespace fs = std::filesystem;

namespace {
// Messages go to the page as JSON text, which must be UTF-8 even when HOME is not.
std::string shown(const fs::path& path) { return utf8_lossy(path.native()); }
}  // namespace

fs::path entry_temp_path(const fs::path& file, long pid) { return file.string() + "." + std::to_string(pid) + ".tmp"; }

ReplaceOptions entry_replace_options(const fs::path& temp) {
  // The failure names the write that failed; a temporary file left behind is harmless (the next write
  // of this process reuses it), so it is only told on standard error.
  return {.temp = temp, .exclusive = false, .mode = 0644, .keep_permissions = false, .cleanup_text = "Could not remove temporary login item file", .cleanup_on_stderr = true};
}

Status write_entry(const fs::path& file, const std::string& text) {
  std::error_code ec;
  // An existing folder is no error here, so `ec` is set only when the folder cannot be made.
  fs::create_directories(file.parent_path(), ec);
  if (ec) return fail("Could not create " + shown(file.parent_path()) + ": " + ec.message());
  const ReplaceOptions options = entry_replace_options(entry_temp_path(file, static_cast<long>(::getpid())));
  // Tells which path the message should name: the temporary file when creating it failed, the
  // entry itself for any later step.
  ReplaceStep failed_at{};
  if (auto written = replace_file_atomically(file, text, options, &failed_at); !written)
    return fail("Could not write " + shown(failed_at == ReplaceStep::Create ? options.temp : file) + ": " +
                written.error());
  return success();
}

Status remove_entry(const fs::path& file) {
  if (::unlink(file.c_str()) != 0 && errno != ENOENT)
    return fail("Could not remove " + shown(file) + ": " + os_error(errno));
  return success();
}

Result<std::optional<std::string>> read_entry(const fs::path& file) {
  int open_error = 0;
  auto text = read_whole_file(file, &open_error);
  if (!text) {
    // ENOTDIR means a parent in the path is a plain file, so no entry can exist there either.
    if (open_error == ENOENT || open_error == ENOTDIR) return std::optional<std::string>{};
    return fail("Could not read " + shown(file) + ": " + text.error());
  }
  return std::optional<std::string>(std::move(*text));
}

namespace {

class EntryFileLoginItems : public LoginItems {
 public:
  EntryFileLoginItems(LoginItemConfig config, EntryFormat format) : config_(std::move(config)), format_(format) {}

  // Rewrites the whole file even when one is there, so an entry that a desktop had switched off
  // gets fresh text.
  Status enable() override {
    auto file = format_.entry_file(config_);
    if (!file) return fail(file.error());
    std::vector<std::string> command{config_.program.string()};
    command.insert(command.end(), config_.args.begin(), config_.args.end());
    return write_entry(*file, format_.entry_text(config_.app_name, command));
  }

  Status disable() override {
    auto file = format_.entry_file(config_);
    if (!file) return fail(file.error());
    return remove_entry(*file);
  }

  Result<bool> is_enabled() override {
    auto file = format_.entry_file(config_);
    if (!file) return fail(file.error());
    auto entry = read_entry(*file);
    if (!entry) return fail(entry.error());
    // The first `*` opens the Result, the second the optional; the has_value test must come first,
    // because a missing entry is a success holding nothing.
    return entry->has_value() && format_.entry_active(**entry);
  }

 private:
  LoginItemConfig config_;
  EntryFormat format_;
};

}  // namespace

std::unique_ptr<LoginItems> make_entry_file_login_items(LoginItemConfig config, EntryFormat format) {
  return std::make_unique<EntryFileLoginItems>(std::move(config), format);
}

}  // namespace orvanta::host::login_files
