/*
 * Carries a request from raw bytes to the routes and its answer back to bytes. A parser goes
 * through prepare_parser, then through check_head once the head is in, and only after that reads
 * its body; request_from turns the finished message into a Request, and answer_wire lays out the
 * Answer. Failures on the way become answers through router.refusal, built on whatever part of the
 * head could be read. answer_raw runs this whole path over bytes in memory.
 */
#include "http/request_reading.h"

#include "http/percent_decoding.h"

#include <cctype>
#include <limits>

namespace orvanta::daemon::http {
namespace bhttp = boost::beast::http;
namespace {

std::string_view view(boost::beast::string_view s) { return {s.data(), s.size()}; }

HeaderList headers_of(const bhttp::request<bhttp::string_body>& message) {
  HeaderList headers;
  // A header sent twice stays two entries; nothing is merged here.
  for (const auto& field : message) {
    headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  return headers;
}

// Takes the larger unit only when it divides evenly, so the limit told to the client is exact:
// 8388608 gives "8 MB", 16384 gives "16 KB", 1500 gives "1500 bytes".
std::string size_text(std::size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
  return std::to_string(bytes) + " bytes";
}

Request head_only(const RequestParser& parser, const std::string& remote_address) {
  Request request;
  // Parsing can fail in the middle of the head, for example at the head limit; the refusal then
  // knows only the address.
  if (!parser.is_header_done()) {
    request.remote_address = remote_address;
    return request;
  }
  const auto& message = parser.get();
  request.method = std::string(message.method_string());
  const std::string_view target = view(message.target());
  const std::size_t question = target.find('?');
  // The target is split before decoding, so an encoded question mark stays in the path:
  // "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1". The query stays encoded, since
  // query_parameters has to split it first.
  request.path = percent_decoded(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  request.headers = headers_of(message);
  request.remote_address = remote_address;
  return request;
}

}  // namespace

void prepare_parser(RequestParser& parser, const ListenerLimits& limits) {
  parser.header_limit(static_cast<std::uint32_t>(limits.max_head_bytes));
  // With the real limit set already, beast would fail on a large Content-Length while still
  // parsing the head, before check_head could answer it.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

HeadVerdict check_head(RequestParser& parser, const ListenerLimits& limits, const Router& router,
                       const std::string& remote_address) {
  HeadVerdict verdict;
  const auto& message = parser.get();
  const auto length = parser.content_length();
  // A chunked body announces no length and passes this test; the body limit set below stops it
  // during reading, and read_failure_answer then gives the same 413.
  if (length && *length > limits.max_body_bytes) {
    verdict.refusal = router.refusal(head_only(parser, remote_address), 413,
                                     "The request is too large: a request body may hold at most " +
                                         size_text(limits.max_body_bytes) + ".");
    return verdict;
  }
  parser.body_limit(static_cast<std::uint64_t>(limits.max_body_bytes));
  const auto expect = message[bhttp::field::expect];
  // A request without a body is already done when its head ends, so there is nothing to invite
  // with a 100 Continue.
  verdict.expects_continue = boost::beast::iequals(expect, "100-continue") && !parser.is_done();
  return verdict;
}

Answer read_failure_answer(const boost::beast::error_code& error, const RequestParser& parser,
                           const ListenerLimits& limits, const Router& router, const std::string& remote_address) {
  const Request request = head_only(parser, remote_address);
  if (error == bhttp::error::header_limit) {
    return router.refusal(request, 431,
                          "The request's headers are too large: they may hold at most " +
                              size_text(limits.max_head_bytes) + ".");
  }
  if (error == bhttp::error::body_limit) {
    return router.refusal(request, 413,
                          "The request is too large: a request body may hold at most " +
                              size_text(limits.max_body_bytes) + ".");
  }
  return router.refusal(request, 400, "The request could not be read as HTTP.");
}

Answer busy_answer(const RequestParser& parser, const Router& router, const std::string& remote_address) {
  Answer answer = router.refusal(head_only(parser, remote_address), 503,
                                 "The background service is busy reading other large requests. Try again in a moment.");
  answer.set_header("Retry-After", "1");
  return answer;
}

std::optional<Request> request_from(RequestParser& parser, const std::string& remote_address) {
  auto& message = parser.get();
  const std::string_view target = view(message.target());
  if (target.empty() || target.front() != '/') return std::nullopt;
  Request request;
  request.method = std::string(message.method_string());
  const std::size_t question = target.find('?');
  request.path = percent_decoded(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  request.headers = headers_of(message);
  // The body is moved to avoid copying a large one, so call this once for each parsed message; the
  // header fields stay readable.
  request.body = std::move(message.body());
  request.remote_address = remote_address;
  return request;
}

WireAnswer answer_wire(const Answer& answer, bool head_request, bool close_connection) {
  const std::string_view body = answer.content();
  // 204 and 304 carry no body and, by the protocol, no length.
  const bool bodiless = answer.status == 204 || answer.status == 304;
  // A body is copied into the bytes only when the answer owns it and it is to be sent; a shared
  // one travels as a pointer.
  const bool owned_body_sent = !head_request && !bodiless && !answer.shared_body;
  WireAnswer wire;
  std::string& out = wire.bytes;
  out.reserve(160 + (owned_body_sent ? body.size() : 0));
  out += "HTTP/1.1 ";
  out += std::to_string(answer.status);
  out += ' ';
  out += view(bhttp::obsolete_reason(static_cast<bhttp::status>(answer.status)));
  out += "\r\n";
  for (const auto& [name, value] : answer.headers) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  // This does not depend on head_request: a HEAD answer states the length its GET would have,
  // though no body follows.
  if (!bodiless) {
    out += "Content-Length: ";
    out += std::to_string(body.size());
    out += "\r\n";
  }
  if (close_connection) out += "Connection: close\r\n";
  out += "\r\n";
  if (owned_body_sent) out += body;
  if (!head_request && !bodiless && answer.shared_body && !body.empty()) wire.shared_body = answer.shared_body;
  return wire;
}

std::string answer_bytes(const Answer& answer, bool head_request, bool close_connection) {
  WireAnswer wire = answer_wire(answer, head_request, close_connection);
  if (wire.shared_body) wire.bytes += *wire.shared_body;
  // The move is spelled out because a member of a local object, unlike the local itself, would be
  // copied on return.
  return std::move(wire.bytes);
}

std::string answer_raw(const Router& router, std::string_view bytes, const ListenerLimits& limits,
                       const std::string& remote_address) {
  std::string out;
  boost::beast::error_code error;
  while (!bytes.empty()) {
    RequestParser parser;
    prepare_parser(parser, limits);
    // Without eager parsing, put stops at the end of the head, so check_head can set the limit
    // before any body byte is taken.
    parser.eager(false);
    // The head first, as a connection reads it, then the body once the head has passed.
    while (!parser.is_header_done() && !bytes.empty()) {
      const auto used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
      // The bytes ran out inside the head. The request gets no answer, and the answers to earlier
      // requests are returned below.
      if (error == bhttp::error::need_more) break;
      if (error) return out + answer_bytes(read_failure_answer(error, parser, limits, router, remote_address), false, true);
      bytes.remove_prefix(used);
    }
    if (!parser.is_header_done()) return out;
    const auto verdict = check_head(parser, limits, router, remote_address);
    if (verdict.refusal) return out + answer_bytes(*verdict.refusal, false, true);
    if (verdict.expects_continue) out += kContinueLine;
    parser.eager(true);
    while (!parser.is_done() && !bytes.empty()) {
      const auto used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
      if (error == bhttp::error::need_more) break;
      if (error) return out + answer_bytes(read_failure_answer(error, parser, limits, router, remote_address), false, true);
      // Only the bytes used are dropped; what remains belongs to the next request, which gets a
      // fresh parser in the next round.
      bytes.remove_prefix(used);
    }
    if (!parser.is_done()) return out;
    const bool keep_alive = parser.get().keep_alive();
    const bool head_request = parser.get().method() == bhttp::verb::head;
    auto request = request_from(parser, remote_address);
    if (!request) {
      return out + answer_bytes(router.refusal(head_only(parser, remote_address), 400,
                                               "The request could not be read as HTTP."),
                                false, true);
    }
    out += answer_bytes(router.answer(*request), head_request, !keep_alive);
    // Bytes after a request that asks to close are left unanswered.
    if (!keep_alive) return out;
  }
  return out;
}

}  // namespace orvanta::daemon::http
