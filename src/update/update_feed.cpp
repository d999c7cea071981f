/*
 * Fetches the update feed on a pool thread and hands one result to everyone who asked meanwhile,
 * and opens the download page. Both start from update_addresses, so a setting it rejects ends in
 * an error before a client or the opener is used. The waiting list doubles as the mark of a
 * running request: the reply that finds it empty starts the job, and the job empties it once the
 * answer is there.
 */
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

namespace {

Result<host::Json> feed_reply(Result<service::HttpResponse> response) {
  if (!response) return fail(response.error());
  return host::Json{{"status", response->status}, {"body", std::move(response->body)}};
}

}  // namespace

UpdateFeedRequests::UpdateFeedRequests(host::AppHandle app, std::string host)
    : app_(std::move(app)), host_(std::move(host)) {}

void UpdateFeedRequests::answer(FeedReply reply) {
  {
    std::lock_guard lock(waiting_->mutex);
    waiting_->replies.push_back(std::move(reply));
    // Size 1 is the reply that must start the job; at 2 or more a job is already under way and
    // will take this one along.
    if (waiting_->replies.size() > 1) return;
  }
  const auto timeout = app_.timings().request_timeout;
  // The job holds the waiting list itself, so the replies still come should this object go first.
  app_.spawn_blocking([feed_host = host_, timeout, waiting = waiting_] {
    const Result<host::Json> answer = feed_reply(fetch_update_feed(feed_host, timeout));
    std::vector<FeedReply> replies;
    {
      std::lock_guard lock(waiting->mutex);
      // The swap ends the round: a reply pushed before it gets this answer, one pushed after it
      // finds the list empty and starts a new fetch.
      replies.swap(waiting->replies);
    }
    // Called with the mutex released, so a reply may itself call answer() without deadlocking.
    for (auto& reply : replies) reply(answer);
  });
}

Status open_update_page(host::Opener& opener, const std::string& host) {
  auto addresses = update_addresses(host);
  Status opened = addresses ? opener.open_url(addresses->page) : Status(fail(addresses.error()));
  if (!opened) logging::log(logging::Level::Warn, "host", "Could not open the download page: " + opened.error());
  return opened;
}

}  // namespace orvanta::update
