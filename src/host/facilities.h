#pragma once
// The host facilities other than windows and menus. Each has a Qt (or platform) implementation and a
// recording fake for tests.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/menu_model.h"
#include "common/result.h"

namespace orvanta::host {

// A rectangle in the desktop's logical pixels.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Area&) const = default;
};

// Where the window stands: its normal (not maximised) inner area, and whether it is maximised.
struct WindowPlace {
  Area area;
  bool maximized = false;
  bool operator==(const WindowPlace&) const = default;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual Status show() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Status hide() = 0;
  virtual Status close() = 0;  // asks to close: the close-request handler still decides
  virtual bool is_visible() const = 0;
  // Called for every close request; returning false prevents the close.
  virtual void on_close_requested(std::function<bool()> handler) = 0;
  // The title bar's text, and the platform's mark for unsaved changes.
  virtual void set_title(const std::string& title, bool modified) = 0;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

enum class MessageLevel { Info,
                          Warning,
                          Error };

// A line for the Shell's log from host code. The logger sits above the host, so whoever builds the
// host hands this in.
using LogLine = std::function<void(MessageLevel level, const std::string& message)>;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Never blocks the caller: the dialog is shown by the event loop.
  virtual void message(const std::string& title, const std::string& text, MessageLevel level) = 0;
  virtual std::optional<std::string> pick_open(const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> pick_save(const std::string& default_path,
                                               const std::vector<FileFilter>& filters) = 0;
};

class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_path(const std::string& path) = 0;
  virtual Status open_url(const std::string& url) = 0;
};

class LoginItems {
 public:
  virtual ~LoginItems() = default;
  virtual Status enable() = 0;
  virtual Status disable() = 0;
  virtual Result<bool> is_enabled() = 0;
};

// A picture in memory, rows top to bottom, four bytes (R, G, B, A) per pixel.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

class Tray {
 public:
  virtual ~Tray() = default;
  // Reads an image stored in the program; fails with the reader's text.
  virtual Result<IconImage> load_image(const std::string& name) = 0;
  // A template image is a mask: the system colours it to suit a light or dark menu bar.
  virtual Status create(const std::string& id, const IconImage& image, bool template_image,
                        const std::string& tooltip, const Menu& menu) = 0;
  virtual bool exists(const std::string& id) const = 0;
  // The icon exists and the user can see and click it now. Where icons live in a tray area that may
  // come and go (Linux panels), an icon can exist unseen until the area appears.
  virtual bool can_be_seen(const std::string& id) const = 0;
  virtual Status set_menu(const std::string& id, const Menu& menu) = 0;
  virtual Status set_tooltip(const std::string& id, const std::string& tooltip) = 0;
  virtual Status remove(const std::string& id) = 0;
};

}  // namespace orvanta::host
