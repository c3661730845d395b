// Which of a web view's calls arrived on the request transport, so that a
// call that the page sends again as a message after its request failed runs
// only if the request never arrived: no call is lost (a request that a
// page's own policy blocked never left the page) and none runs twice (a
// request that failed only after it arrived has run, or will). Only a
// backend whose bridge takes requests (bridge::Transport::requests_first)
// ever fills it; on the others no request arrives, and the bridge script
// resends nothing.
//
// The page names each call "<document token>:<number>": a token drawn per
// document, numbers rising from 1 within it. The web view hands a request
// over before any message the page posts after the request failed, so a
// resend always finds its request here if the request arrived at all.
//
// Bounded: per document, the newest `max_calls_per_document` numbers and a
// floor at or below which every number counts as arrived (forgetting errs
// towards not running again); at most `max_documents` documents, the least
// recently used one forgotten first (by then its page has long gone: its
// messages are judged against the current document). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace shell {

class CallMemory {
 public:
  static constexpr std::size_t max_calls_per_document = 1024;
  static constexpr std::size_t max_documents = 8;

  // A request carrying `call_id` arrived. An id not of the page's form is
  // not remembered.
  void arrived(std::string_view call_id);
  // Whether a request with `call_id` may have arrived. An id not of the
  // page's form never did.
  bool may_have_arrived(std::string_view call_id) const;

 private:
  struct CallId {
    std::string_view document;
    std::uint64_t number = 0;
  };
  static std::optional<CallId> parse(std::string_view call_id);

  struct Document {
    std::set<std::uint64_t> numbers;
    std::uint64_t floor = 0;  // every number up to here counts as arrived
    std::uint64_t last_use = 0;
  };
  std::map<std::string, Document, std::less<>> documents_;
  std::uint64_t uses_ = 0;
};

}  // namespace shell
