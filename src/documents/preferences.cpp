/*
 * Reads and writes a small JSON file that holds one boolean. Reading streams the text through a
 * SAX handler that keeps only the top-level menuBarIcon. Meanwhile the iterators fed to the parser
 * note how far it has read, in a local of parse_preferences that the handler also sees, so a value
 * of the wrong type is reported with its line and column. Saving builds the whole text anew and
 * hands it to the atomic replacement.
 */
#include "documents/preferences.h"

#include <unistd.h>

#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "logging/log.h"
#include "util/file_io.h"
#include "util/json_text.h"

namespace orvanta::documents {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Lets the reader report where a value of the wrong type ends: records how far the parser has read.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The parser works on its own copies of the iterator, so the position is written through a
  // pointer they share; kept in a member, it would be lost with the copy.
  CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    if (at_ > *furthest_) *furthest_ = at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** furthest_;
};

std::string where(std::string_view text, std::size_t offset) {
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  return " at line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

class PreferencesReader : public nlohmann::json_sax<json> {
 public:
  PreferencesReader(std::string_view text, const char** furthest) : text_(text), furthest_(furthest) {}

  std::optional<std::string> error;
  bool menu_bar_icon = false;

  bool null() override { return value("null"); }
  bool boolean(bool v) override {
    // Must come before value(), which clears the key this test depends on. When the key occurs
    // twice, the last value wins.
    if (is_menu_bar_icon()) menu_bar_icon = v;
    return value("a boolean");
  }
  bool number_integer(number_integer_t) override { return value("a number", true); }
  bool number_unsigned(number_unsigned_t) override { return value("a number", true); }
  bool number_float(number_float_t, const string_t&) override { return value("a number", true); }
  bool string(string_t&) override { return value("a string"); }
  bool binary(binary_t&) override { return value("binary data"); }
  bool start_object(std::size_t) override {
    // Checked before the depth grows, so the outermost object is judged as the top value and an
    // object given for menuBarIcon is refused.
    if (!value("an object")) return false;
    ++depth_;
    return true;
  }
  bool key(string_t& name) override {
    // Keys of nested objects are not kept, so {"a":{"menuBarIcon":1}} is accepted and leaves the
    // default false.
    if (depth_ == 1) key_ = name;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    if (!value("an array")) return false;
    ++depth_;
    return true;
  }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    std::string message = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag: the rest is the reader's own text.
    if (auto tag_end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && tag_end != std::string::npos)
      message.erase(0, tag_end + 2);
    error = message;
    return false;
  }

 private:
  bool is_menu_bar_icon() const { return depth_ == 1 && key_ == "menuBarIcon"; }
  bool close() {
    if (--depth_ == 1) key_.reset();
    return true;
  }

  // Checks the type of a value that has just been read; a number may have cost one character of lookahead.
  bool value(const char* kind, bool number = false) {
    // Depth 0 is the outermost value, which must be an object; deeper down, only the value of
    // menuBarIcon has a required type.
    const bool top = depth_ == 0;
    const bool wanted = top ? std::string_view(kind) == "an object"
                            : !is_menu_bar_icon() || std::string_view(kind) == "a boolean";
    if (depth_ == 1) key_.reset();
    if (wanted) return true;
    std::size_t end = static_cast<std::size_t>(*furthest_ - text_.data());
    // The shared position is just past the last character read, so the value ends one before it.
    // In {"menuBarIcon":1} the parser must read the closing brace at offset 16 to know the number
    // is over: end is 17, last steps back from 16 to 15, and the column reported is 16.
    std::size_t last = end == 0 ? 0 : end - 1;
    if (number && last > 0 && std::string_view("0123456789.eE+-").find(text_[last]) == std::string_view::npos) --last;
    error = std::string("invalid type: ") + kind + (top ? ", expected an object" : ", expected a boolean for menuBarIcon") +
            where(text_, last);
    return false;
  }

  std::string_view text_;
  const char** furthest_;
  int depth_ = 0;
  std::optional<std::string> key_;
};

}  // namespace

Result<bool> parse_preferences(std::string_view text) {
  const char* furthest = text.data();
  PreferencesReader reader(text, &furthest);
  const bool parsed = json::sax_parse(CountingIterator(text.data(), &furthest),
                                      CountingIterator(text.data() + text.size(), &furthest), &reader);
  if (!parsed || reader.error) return fail(reader.error.value_or("the preferences could not be read"));
  return reader.menu_bar_icon;
}

Result<bool> load_preferences(const fs::path& file) {
  bool missing = false;
  auto text = read_text_file(file, &missing);
  if (!text) {
    // A missing file comes back as a failure too; only the flag tells it from one that exists but
    // cannot be read.
    if (missing) return false;
    return fail("Could not read preferences: " + text.error());
  }
  auto stored = parse_preferences(*text);
  if (!stored) return fail("Could not read preferences: " + stored.error());
  return *stored;
}

// The doubled braces build an object with one member, not an array. Other keys the file held are
// dropped by the next save.
std::string preferences_text(bool menu_bar_icon) { return json_text(json{{"menuBarIcon", menu_bar_icon}}); }

fs::path preferences_temp_path(const fs::path& file, long pid) {
  fs::path temp = file;
  // replace_extension adds the dot itself: preferences.json with process id 42 becomes
  // preferences.json.42.tmp. The name is the same for every save of one process, so two of them
  // must not overlap.
  temp.replace_extension("json." + std::to_string(pid) + ".tmp");
  return temp;
}

ReplaceOptions preferences_replace_options(const fs::path& temp) {
  return {.temp = temp, .exclusive = false, .mode = 0666, .keep_permissions = false, .cleanup_text = "Could not remove temporary preferences file", .cleanup_on_stderr = true};
}

Status save_preferences(const fs::path& file, bool menu_bar_icon, const ReplaceCalls& calls) {
  const fs::path temp = preferences_temp_path(file, static_cast<long>(::getpid()));
  ReplaceOptions options = preferences_replace_options(temp);
  options.calls = calls;
  ReplaceStep failed_at = ReplaceStep::Create;
  // The data sync keeps a power loss right after the rename from leaving an empty file, which
  // would stop the next start-up.
  if (auto saved = replace_file_atomically(file, preferences_text(menu_bar_icon), options, &failed_at); !saved) {
    // After the rename the file holds the new value: the caller must take it too, or memory and
    // file would disagree until the next start.
    if (failed_at == ReplaceStep::SyncFolder) {
      logging::log(logging::Level::Warn, "host",
                   "The preferences were saved, but their folder could not be synced to the disk (" + saved.error() +
                       "), so the change may not survive a power cut");
      return success();
    }
    return fail("Could not save preferences: " + saved.error());
  }
  return success();
}

}  // namespace orvanta::documents
