/*
 * Sends blocking GET and JSON POST requests through libcurl and words HTTP status errors. A client
 * comes from create, which sets libcurl up once per process; get and post_json then both go
 * through perform. That builds a new handle for each request, gathers the answer through
 * append_body into a BodySink, and returns the response or a transport error. The client holds
 * only its time-out, so concurrent requests share no handle. An HTTP error status still counts as
 * a response, so callers check it themselves and can use http_status_error for the text.
 */
#include "service/service_client.h"

#include <curl/curl.h>
#include <mutex>
#include <utility>

namespace orvanta::service {

namespace {

// Passed to append_body by pointer. over_limit carries the reason for an abort back to perform, as
// libcurl itself reports only a write error.
struct BodySink {
  std::string* body;
  std::size_t limit;  // 0: none
  bool over_limit = false;
};

// libcurl's write callback, called once for each piece of the body as it arrives. Returning a
// number other than `bytes` ends the transfer.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
  auto* sink = static_cast<BodySink*>(target);
  const std::size_t bytes = size * count;
  // Checked before appending, so the body never grows past the limit. With a limit of 1000 and 900
  // bytes held, a piece of 100 fits exactly, while one of 200 would make 1100 and is refused
  // whole.
  if (sink->limit && sink->body->size() + bytes > sink->limit) {
    sink->over_limit = true;
    return 0;  // makes the library end the transfer with a write error
  }
  sink->body->append(data, bytes);
  return bytes;
}

// Owns one libcurl handle and its header list, so every return path frees both. libcurl does not
// copy the list, which must therefore live until the transfer has ended.
struct Easy {
  CURL* handle = curl_easy_init();
  curl_slist* headers = nullptr;
  ~Easy() {
    curl_slist_free_all(headers);
    if (handle) curl_easy_cleanup(handle);
  }
};

}  // namespace

Result<std::shared_ptr<ServiceClient>> ServiceClient::create(std::chrono::milliseconds timeout) {
  static std::once_flag once;
  static CURLcode initialised = CURLE_OK;
  // curl_global_init must run before other libcurl use and runs once here, even with several
  // threads in create. Its result stays in the static, so a failed set-up is reported to every
  // later caller and not retried.
  std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (initialised != CURLE_OK) return fail(curl_easy_strerror(initialised));
  // Made only to find out early whether handles can be created; it is freed on return, and perform
  // makes its own.
  Easy probe;
  if (!probe.handle) return fail("Could not create an HTTP client handle");
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<ServiceClient>(new ServiceClient(timeout));
}

Result<HttpResponse> ServiceClient::get(const std::string& url, const RequestRules& rules) const {
  return perform(url, nullptr, rules);
}

Result<HttpResponse> ServiceClient::post_json(const std::string& url, const std::string& body) const {
  return perform(url, &body, {});
}

// A null post_body makes a GET, libcurl's default; a non-null one, even if empty, makes a POST.
Result<HttpResponse> ServiceClient::perform(const std::string& url, const std::string* post_body,
                                            const RequestRules& rules) const {
  Easy easy;
  if (!easy.handle) return fail("Could not create an HTTP client handle");
  HttpResponse response;
  // Zeroed so that an empty first character later shows that libcurl left no detail.
  char detail[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(easy.handle, CURLOPT_URL, url.c_str());
  // "*" matches every host, which also overrides proxy settings from the environment.
  curl_easy_setopt(easy.handle, CURLOPT_NOPROXY, "*");
  // Covers the whole transfer, from connecting to the last byte of the body, not each step.
  curl_easy_setopt(easy.handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  // Several threads use the client; signal-based time-outs are not safe there.
  curl_easy_setopt(easy.handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy.handle, CURLOPT_ERRORBUFFER, detail);
  BodySink sink{&response.body, rules.max_body};
  curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, &sink);
  // Redirects are never followed and certificates always checked; both are the library's defaults,
  // stated here because a request outside this machine relies on them.
  curl_easy_setopt(easy.handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy.handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy.handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // Refuses an answer whose announced length is already too long before its body is read.
  // append_body still has to count, because a server may not announce a length.
  if (rules.max_body) curl_easy_setopt(easy.handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rules.max_body));
  if (!rules.protocols.empty()) curl_easy_setopt(easy.handle, CURLOPT_PROTOCOLS_STR, rules.protocols.c_str());
  if (post_body) {
    // Replaces the form-encoding type that libcurl would otherwise send with a POST.
    easy.headers = curl_slist_append(easy.headers, "content-type: application/json");
    curl_easy_setopt(easy.handle, CURLOPT_HTTPHEADER, easy.headers);
    // libcurl keeps this pointer without copying the data; the caller's string outlives the
    // blocking perform below.
    curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDS, post_body->c_str());
    // With an explicit size the body is sent whole even if it contains a zero byte, where libcurl
    // would otherwise stop measuring.
    curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(post_body->size()));
  }
  const CURLcode code = curl_easy_perform(easy.handle);
  if (code != CURLE_OK) {
    std::string text = "error sending request for url (" + url + "): ";
    // The limit can be hit in append_body or by the announced length; both give the same message.
    if (sink.over_limit || code == CURLE_FILESIZE_EXCEEDED) {
      return fail(text + "the answer is longer than " + std::to_string(rules.max_body) + " bytes");
    }
    text += curl_easy_strerror(code);
    if (detail[0]) text += ": " + std::string(detail);
    return fail(std::move(text));
  }
  // Reached for 404 or 503 as well, since libcurl is not told to treat such codes as failures.
  curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

std::string http_reason_phrase(long status) {
  static const std::pair<long, const char*> phrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  for (const auto& [code, phrase] : phrases)
    if (code == status) return phrase;
  return "";
}

// 404 gives "client error (404 Not Found)" and 302 gives "unexpected status (302 Found)". A code
// missing from the table, such as 599, gives just the number: "server error (599)".
std::string http_status_error(long status, const std::string& url) {
  const char* kind = status >= 500 ? "server error" : status >= 400 ? "client error"
                                                                    : "unexpected status";
  std::string code = std::to_string(status);
  if (auto phrase = http_reason_phrase(status); !phrase.empty()) code += " " + phrase;
  return std::string("HTTP status ") + kind + " (" + code + ") for url (" + url + ")";
}

}  // namespace orvanta::service
