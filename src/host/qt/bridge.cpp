/*
 * Connects the page's script to the native services. A page call gets an id in the script, reaches
 * a slot of the bridge, and is answered through the outbox, which posts a signal that the script
 * matches to the waiting promise by that id. Events take the same way out but go to listeners by
 * name. The outbox is shared with pending callbacks and its mutex guards the pointer to the
 * bridge, so answers may arrive on other threads and after the bridge is gone.
 */
#include "host/qt/bridge.h"

#include <QFile>
#include <QMetaObject>
#include <filesystem>

namespace orvanta::host::qt {

using json = nlohmann::ordered_json;

namespace {

// Texts from files and the system need not be UTF-8; the page gets replacement characters instead of
// the whole answer failing.
std::string page_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// An error travels as a JSON string, so the script parses both outcomes alike and `ok` alone
// decides between resolve and reject. The text is built before the lock is taken, which keeps the
// locked part short.
bool BridgeOutbox::settle(int id, const Result<json>& result) {
  const bool ok = result.ok();
  QString text = QString::fromStdString(page_text(ok ? result.value() : json(result.error())));
  std::lock_guard<std::mutex> lock(mutex_);
  if (!bridge_) return false;
  // Posted to the bridge under the lock: its destructor takes the lock too, and a deleted object's
  // posted events are discarded, so the lambda only ever runs on a live bridge.
  Bridge* bridge = bridge_;
  QMetaObject::invokeMethod(
      bridge, [bridge, id, ok, text = std::move(text)] {
        Q_EMIT bridge->settled(id, ok, text);
      },
      Qt::QueuedConnection);
  return true;
}

// Works like settle(), but without an id: the page gets the event by name, and one without
// listeners is dropped there.
bool BridgeOutbox::broadcast(const std::string& event, const json& payload) {
  QString name = QString::fromStdString(event);
  QString body = QString::fromStdString(page_text(payload));
  std::lock_guard<std::mutex> lock(mutex_);
  if (!bridge_) return false;
  Bridge* bridge = bridge_;
  QMetaObject::invokeMethod(
      bridge, [bridge, name = std::move(name), body = std::move(body)] {
        Q_EMIT bridge->eventEmitted(name, body);
      },
      Qt::QueuedConnection);
  return true;
}

Bridge::Bridge(BridgeServices services, Dialogs& dialogs, std::shared_ptr<BridgeOutbox> outbox, QObject* parent)
    : QObject(parent), services_(std::move(services)), dialogs_(dialogs), outbox_(std::move(outbox)) {
  // From here on the outbox delivers to this bridge; earlier answers and events were refused with
  // false.
  std::lock_guard<std::mutex> lock(outbox_->mutex_);
  outbox_->bridge_ = this;
}

Bridge::~Bridge() {
  std::lock_guard<std::mutex> lock(outbox_->mutex_);
  // Cleared only if it still points here, so a bridge that has since taken over the same outbox
  // stays connected.
  if (outbox_->bridge_ == this) outbox_->bridge_ = nullptr;
}

void Bridge::answer(int id, Result<json> result) { outbox_->settle(id, result); }

void Bridge::broadcast(const std::string& event, const json& payload) { outbox_->broadcast(event, payload); }

void Bridge::invoke(int id, const QString& command, const QString& args_json) {
  // The false argument turns off exceptions: bad JSON gives a discarded value, which is answered
  // as an error so that the page's promise does not wait forever.
  json args = json::parse(args_json.toStdString(), nullptr, false);
  if (args.is_discarded()) {
    answer(id, fail("invalid args for command " + command.toStdString() + ": not JSON"));
    return;
  }
  // The answer may come from a pool thread after the window is gone, so it holds the outbox, not `this`.
  services_.invoke(command.toStdString(), args,
                   [outbox = outbox_, id](Result<json> result) { outbox->settle(id, result); });
}

namespace {

Result<std::vector<FileFilter>> parse_filters(const QString& options_json) {
  json options = json::parse(options_json.toStdString(), nullptr, false);
  // Text that is not JSON parses to a discarded value, which is no object either and ends here
  // too.
  if (!options.is_object()) return fail("The dialog options must be an object");
  std::vector<FileFilter> filters;
  if (!options.contains("filters")) return filters;
  if (!options["filters"].is_array()) return fail("The dialog's filters must be a list");
  for (const auto& f : options["filters"]) {
    // value() gives null for a missing key, so a missing and a mistyped entry fail the same test.
    // The first bad filter rejects the whole list.
    if (!f.is_object() || !f.value("name", json()).is_string() || !f.value("extensions", json()).is_array())
      return fail("Each dialog filter needs a name and a list of extensions");
    FileFilter filter{f["name"].get<std::string>(), {}};
    for (const auto& ext : f["extensions"]) {
      if (!ext.is_string()) return fail("Each dialog filter extension must be a text");
      filter.extensions.push_back(ext.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// A cancelled dialog is not an error: the page receives null.
json picked(const std::optional<std::string>& path) { return path ? json(*path) : json(nullptr); }

// A name typed without an extension gets the first filter's, whatever dialog answered: saved
// without it, the file would be hidden by the open dialog's filter.
std::string with_default_extension(const std::string& path, const std::vector<FileFilter>& filters) {
  if (filters.empty() || filters.front().extensions.empty()) return path;
  const std::filesystem::path chosen(path);
  // With "json" as the first extension, "/a/preset" becomes "/a/preset.json", while
  // "/a/preset.txt" and "/a/" are returned unchanged.
  if (!chosen.has_filename() || chosen.has_extension()) return path;
  return path + "." + filters.front().extensions.front();
}

}  // namespace

void Bridge::pickOpen(int id, const QString& options_json) {
  auto filters = parse_filters(options_json);
  if (!filters) return answer(id, fail(filters.error()));
  auto path = dialogs_.pick_open(*filters);
  // Allowed before the answer is sent, because the page may ask for the file as soon as it has the
  // path.
  if (path && services_.allow_path) services_.allow_path(*path);
  answer(id, picked(path));
}

void Bridge::pickSave(int id, const QString& options_json) {
  auto filters = parse_filters(options_json);
  if (!filters) return answer(id, fail(filters.error()));
  // Parsed again because parse_filters() returns only the filters. A missing or non-text
  // defaultPath becomes an empty string.
  json options = json::parse(options_json.toStdString(), nullptr, false);
  std::string default_path = options.is_object() && options.value("defaultPath", json()).is_string()
                                 ? options["defaultPath"].get<std::string>()
                                 : std::string();
  auto path = dialogs_.pick_save(default_path, *filters);
  // Done before the path is allowed, so the path that gets permission is exactly the one the page
  // receives.
  if (path) path = with_default_extension(*path, *filters);
  if (path && services_.allow_path) services_.allow_path(*path);
  answer(id, picked(path));
}

void Bridge::readTextFile(int id, const QString& path) {
  const std::string p = path.toStdString();
  // Without a path_allowed service every read is refused.
  if (!services_.path_allowed || !services_.path_allowed(p))
    return answer(id, fail("The file was not chosen in an open or save dialog"));
  if (!services_.read_file) return answer(id, fail("Reading files is not available"));
  // Never on this thread: a file on a slow or stuck medium would freeze the window.
  services_.read_file(p, [outbox = outbox_, id](Result<json> result) { outbox->settle(id, result); });
}

void Bridge::fetchUpdateFeed(int id) {
  if (!services_.fetch_update_feed) return answer(id, fail("The update feed is not available"));
  services_.fetch_update_feed([outbox = outbox_, id](Result<json> result) { outbox->settle(id, result); });
}

void Bridge::openUpdatePage(int id) {
  if (!services_.open_update_page) return answer(id, fail("The download page is not available"));
  auto opened = services_.open_update_page();
  // Success carries no value, so the page gets null.
  answer(id, opened ? Result<json>(json(nullptr)) : Result<json>(fail(opened.error())));
}

// Puts Qt's channel script in front of the bridge's own, which needs QWebChannel to be defined.
// The update host is inserted as JSON text, so quotes and backslashes in it are escaped and it
// arrives as a string literal.
QString Bridge::bootstrap_script(const std::string& update_host) {
  QFile channel(":/qtwebchannel/qwebchannel.js");
  QString script;
  if (channel.open(QIODevice::ReadOnly)) script = QString::fromUtf8(channel.readAll());
  // The script looks for the transport every 5 ms, and calls made before the channel is up wait on
  // hostReady. Each call stores its promise under a new id before it calls the host, so the answer
  // always finds it; answers with unknown ids are ignored. listen() wraps each handler in a
  // function of its own, so a handler registered twice runs twice and each returned function
  // removes only its own registration. Events go to a copy of the set, and a handler that throws
  // does not stop the others. An existing window.__ORVANTA__ is kept.
  script += QStringLiteral(R"JS(
;(function () {
  if (window.__ORVANTA__) return;
  var nextId = 1;
  var pending = new Map();
  var listeners = new Map();
  var hostReady = new Promise(function (resolve) {
    function connect() {
      if (!(window.qt && window.qt.webChannelTransport)) { setTimeout(connect, 5); return; }
      new QWebChannel(window.qt.webChannelTransport, function (channel) {
        var host = channel.objects.orvantaHost;
        host.settled.connect(function (id, ok, text) {
          var call = pending.get(id);
          if (!call) return;
          pending.delete(id);
          var value = JSON.parse(text);
          if (ok) call.resolve(value); else call.reject(value);
        });
        host.eventEmitted.connect(function (name, text) {
          var handlers = listeners.get(name);
          if (!handlers) return;
          var payload = JSON.parse(text);
          Array.from(handlers).forEach(function (handler) {
            try { handler(payload); } catch (e) { console.error(e); }
          });
        });
        resolve(host);
      });
    }
    connect();
  });
  function call(method) {
    var args = Array.prototype.slice.call(arguments, 1);
    return hostReady.then(function (host) {
      return new Promise(function (resolve, reject) {
        var id = nextId++;
        pending.set(id, { resolve: resolve, reject: reject });
        host[method].apply(host, [id].concat(args));
      });
    });
  }
  var bridge = {
    invoke: function (command, args) {
      return call('invoke', String(command), JSON.stringify(args === undefined ? {} : args));
    },
    listen: function (event, handler) {
      return hostReady.then(function () {
        var handlers = listeners.get(event);
        if (!handlers) { handlers = new Set(); listeners.set(event, handlers); }
        var entry = function (payload) { handler(payload); };
        handlers.add(entry);
        return function () { handlers.delete(entry); };
      });
    },
    dialog: Object.freeze({
      open: function (options) { return call('pickOpen', JSON.stringify(options || {})); },
      save: function (options) { return call('pickSave', JSON.stringify(options || {})); }
    }),
    readTextFile: function (path) { return call('readTextFile', String(path)); },
    fetchUpdateFeed: function () { return call('fetchUpdateFeed'); },
    openUpdatePage: function () { return call('openUpdatePage').then(function () {}); },
    updateHost: __UPDATE_HOST__
  };
  Object.defineProperty(window, '__ORVANTA__', { value: Object.freeze(bridge), writable: false, configurable: false });
})();
)JS")
                .replace(QStringLiteral("__UPDATE_HOST__"), QString::fromStdString(page_text(json(update_host))));
  return script;
}

}  // namespace orvanta::host::qt
