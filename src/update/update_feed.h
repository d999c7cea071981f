#pragma once
// The Shell's side of the update check: the feed request and the download page, both built from the
// update host setting alone.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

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

// Runs the feed request on the blocking pool, within the Shell's request limit, and replies
// { status, body } or the failure's text.
void answer_update_feed(const host::AppHandle& app, std::string host, std::function<void(Result<host::Json>)> reply);

// Opens the download page of `host` with the system's handler. A failure is logged, since the Editor
// does not show it.
Status open_update_page(host::Opener& opener, const std::string& host);

}  // namespace orvanta::update
