#include "update/update_feed.h"

#include <utility>

#include "logging/log.h"
#include "update/update_host.h"

namespace orvanta::update {

Result<service::HttpResponse> fetch_update_feed(const std::string& host, std::chrono::milliseconds timeout) {
  auto addresses = update_addresses(host);
  if (!addresses) return fail(addresses.error());
  auto client = service::ServiceClient::create(timeout);
  if (!client) return fail(client.error());
  return (*client)->get(addresses->feed, service::RequestRules{kFeedBodyLimit, addresses->protocols});
}

void answer_update_feed(const host::AppHandle& app, std::string host, std::function<void(Result<host::Json>)> reply) {
  const auto timeout = app.timings().request_timeout;
  app.spawn_blocking([host = std::move(host), timeout, reply = std::move(reply)] {
    auto response = fetch_update_feed(host, timeout);
    if (!response) return reply(fail(response.error()));
    reply(host::Json{{"status", response->status}, {"body", std::move(response->body)}});
  });
}

Status open_update_page(host::Opener& opener, const std::string& host) {
  auto addresses = update_addresses(host);
  Status opened = addresses ? opener.open_url(addresses->page) : Status(fail(addresses.error()));
  if (!opened) logging::log(logging::Level::Warn, "host", "Could not open the download page: " + opened.error());
  return opened;
}

}  // namespace orvanta::update
