// Answering one page call exactly once, whatever thread the service answers
// from, while the web view's objects are touched on the main thread only.
//
// A transport supplies the platform half (CallAnswer): how an answer is
// written as text (on the answering thread, so the main thread only sends)
// and how it is sent. The responder sends the first answer and ignores any
// later one; its platform half is let go on the main thread, after its last
// task there. A call dropped without an answer (a wrong key) is either
// finished at once by the platform half, or held in the document session
// until its document goes, so the page's promise never settles meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <nlohmann/json_fwd.hpp>

#include "shell/session/document_session.hpp"
#include "shell/session/invocation.hpp"

namespace shell {

class CallAnswer {
 public:
  // Runs on the main thread: releases the platform's objects.
  virtual ~CallAnswer() = default;
  // Any thread; called at most once.
  virtual std::string encode(bool ok, const nlohmann::json& value) const = 0;
  // Main thread; called at most once, with what encode() wrote.
  virtual void send(bool ok, std::string text) = 0;
  // Main thread: the call was dropped without an answer, and no session
  // holds it.
  virtual void unanswered() {}
};

class AnswerOnceResponder final : public Responder {
 public:
  // With `hold_in`, a call dropped unanswered is kept by that session until
  // the current document goes; without, the platform half finishes it.
  // Made on the main thread (it reads the session's document generation).
  AnswerOnceResponder(PostToMain post_to_main, std::shared_ptr<CallAnswer> answer,
                      std::shared_ptr<DocumentSession> hold_in = nullptr);
  AnswerOnceResponder(const AnswerOnceResponder&) = delete;
  AnswerOnceResponder& operator=(const AnswerOnceResponder&) = delete;
  ~AnswerOnceResponder() override;

  void resolve(nlohmann::json value) override;
  void reject(nlohmann::json error) override;

 private:
  void answer(bool ok, const nlohmann::json& value);

  PostToMain post_to_main_;
  std::shared_ptr<CallAnswer> answer_;
  std::shared_ptr<DocumentSession> hold_in_;
  std::uint64_t generation_ = 0;
  std::atomic<bool> answered_{false};
};

}  // namespace shell
