// Where a web view's bridge calls go, and the one road every transport's
// call takes into the core: judged once by the application's gate, then run
// by its services. Transports only read their web view's bytes; the web
// view's DocumentSession decodes and addresses the call and hands it here.
#pragma once

#include <functional>
#include <memory>

#include "bridge/call.hpp"
#include "bridge/gate.hpp"
#include "shell/session/invocation.hpp"

namespace shell {

struct CallRoute {
  // The gate's verdict on what a transport knows before it reads a call's
  // arguments (origin, key, labels, identifier); reports a key mismatch.
  // Lets a transport leave a refused call's data untouched.
  std::function<bridge::Verdict(const bridge::Call& call)> judge;
  // Runs a call the gate admitted; returns at once (the service runs on
  // the task runtime). The responder may be answered from any thread.
  std::function<void(bridge::Admitted admitted, bridge::Call call,
                     std::shared_ptr<Responder> responder, ChannelSender channels)>
      run;

  explicit operator bool() const { return judge && run; }
};

// Judges `call` once and acts on the verdict: an admitted call runs, a
// refused one is answered with the refusal, and one without the key is
// dropped (its responder let go unanswered). Main thread.
void take_call(const CallRoute& route, bridge::Call call, std::shared_ptr<Responder> responder,
               ChannelSender channels);

}  // namespace shell
