/*
 * Lets the first of resolve, reject and destruction settle the call, decided by one atomic flag.
 * Whatever touches the platform half's sending side is posted to the main thread, and the
 * destructor's task carries the last references there as well.
 */
#include "shell/session/answer_once.hpp"

#include <memory>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "shell/session/document_session.hpp"

namespace shell {

// The generation is read from the member, since the parameter has already been moved from; this
// relies on `hold_in_` being declared before `generation_`.
AnswerOnceResponder::AnswerOnceResponder(PostToMain post_to_main,
                                         std::shared_ptr<CallAnswer> answer,
                                         std::shared_ptr<DocumentSession> hold_in)
    : post_to_main_(std::move(post_to_main)),
      answer_(std::move(answer)),
      hold_in_(std::move(hold_in)),
      generation_(hold_in_ ? hold_in_->generation() : 0) {}

AnswerOnceResponder::~AnswerOnceResponder() {
  const bool answered = answered_.exchange(true);
  // Every reference leaves this thread: the last one goes on the main
  // thread, after any answer posted before it.
  post_to_main_([answer = std::move(answer_), session = std::move(hold_in_),
                 generation = generation_, answered]() mutable {
    if (answered) return;
    if (session) {
      session->hold_unanswered(generation, [held = std::move(answer)] {});
    } else {
      answer->unanswered();
    }
  });
}

void AnswerOnceResponder::resolve(nlohmann::json value) { answer(true, value); }

void AnswerOnceResponder::reject(nlohmann::json error) { answer(false, error); }

void AnswerOnceResponder::answer(bool ok, const nlohmann::json& value) {
  if (answered_.exchange(true)) return;
  // Encoding happens here, on the answering thread; the task keeps its own reference to the
  // platform half until it has sent.
  post_to_main_([answer = answer_, ok, text = answer_->encode(ok, value)]() mutable {
    answer->send(ok, std::move(text));
  });
}

}  // namespace shell
