/*
 * Turns launch at login on or off through the login-item facility in the context, then asks that
 * facility what is registered and fails if the answer differs from the request. Turning it on
 * first resolves the running program's path and puts it through the refusals, so a refused path is
 * never registered. Turning it off needs no path at all.
 */
#include "documents/launch_at_login.h"

#include <system_error>

#include "util/utf8.h"

namespace orvanta::documents {

namespace fs = std::filesystem;

namespace {

// Compares whole components, so /usrlocal/x is not under /usr. An empty or relative folder matches
// nothing.
bool is_under(const fs::path& path, const fs::path& folder) {
  if (folder.empty() || !folder.is_absolute()) return false;
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing slash on the folder
    if (p == path.end() || *p != *f) return false;
  }
  // Something must be left after the folder's components: a folder is not under itself.
  return p != path.end();
}

Status verify(host::LoginItems& items, bool enabled) {
  auto registered = items.is_enabled();
  if (!registered) return fail(registered.error());
  if (*registered != enabled) return fail(kNotApplied);
  return success();
}

}  // namespace

bool has_app_bundle_ancestor(const fs::path& canonical) {
  for (fs::path at = canonical; !at.empty(); at = at.parent_path()) {
    if (at.extension() == ".app") return true;
    // The parent of / is / again, so without this stop the walk would never end.
    if (at == at.parent_path()) break;
  }
  return false;
}

bool is_installed_location(const fs::path& canonical, const fs::path& home) {
  if (has_app_bundle_ancestor(canonical)) return true;
  return is_under(canonical, "/usr") || is_under(canonical, "/opt") ||
         (!home.empty() && is_under(canonical, home / ".local"));
}

Status check_launch_path(const fs::path& canonical, InstallRule rule, const fs::path& home) {
  const bool installed =
      rule == InstallRule::AppBundle ? has_app_bundle_ancestor(canonical) : is_installed_location(canonical, home);
  if (!installed) return fail(kNoAppBundle);
  const std::string& text = canonical.native();
  if (!is_valid_utf8(text)) return fail(kNotUtf8Path);
  // The path ends up inside the registered entry; these three have no business in an application's path.
  if (text.find_first_of("&<>") != std::string::npos) return fail(kUnsafePath);
  return success();
}

Status set_launch_at_login(const LaunchContext& context, bool enabled) {
  if (!enabled) {
    if (auto removed = context.login_items.disable(); !removed) return removed;
    return verify(context.login_items, false);
  }
  auto executable = context.executable();
  if (!executable) return fail(executable.error());
  std::error_code ec;
  // The rules judge the real file: a link in /usr/bin to /srv/build/tool is checked as
  // /srv/build/tool and refused.
  const fs::path canonical = fs::canonical(*executable, ec);
  if (ec) return fail(ec.message());
  if (auto refused = check_launch_path(canonical, context.rule, context.home); !refused) return refused;
  if (auto registered = context.login_items.enable(); !registered) return registered;
  return verify(context.login_items, true);
}

}  // namespace orvanta::documents
