#pragma once
// The Shell's side of the update check: the feed request and the download page, both built from the
// update host setting alone.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "service/service_client.h"
#include "common/result.h"

namespace orvanta::update {

// A feed is a few lines of JSON; anything longer is not one.
inline constexpr std::size_t kFeedBodyLimit = 64 * 1024;

// GETs exactly the feed of `host` through the Shell's HTTP client: no proxy, no redirect followed,
// certificates checked, `timeout` for the whole request. Any HTTP status is an answer; a refused host,
// a transport failure or an over-long body fails with the client's text.
Result<service::HttpResponse> fetch_update_feed(const std::string& host, std::chrono::milliseconds timeout);

using FeedReply = std::function<void(Result<host::Json>)>;

// The page's feed requests, one at a time. Each runs on the blocking pool, within the Shell's request
// limit, and replies { status, body } or the failure's text. One asked for while another is under way
// joins it and gets the same answer: the feed could only say the same again, and a page asking many
// times at once would otherwise fill the blocking pool that every other command waits on.
class UpdateFeedRequests {
 public:
  UpdateFeedRequests(host::AppHandle app, std::string host);

  // Replies on a worker thread of the blocking pool.
  void answer(FeedReply reply);

 private:
  struct Waiting {
    std::mutex mutex;
    std::vector<FeedReply> replies;  // not empty while a request is under way
  };

  host::AppHandle app_;
  std::string host_;
  std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
};

// Opens the download page of `host` with the system's handler. A failure is logged, since the Editor
// does not show it.
Status open_update_page(host::Opener& opener, const std::string& host);

}  // namespace orvanta::update
