/*
 * Asks the route for one verdict on a call, then rejects it with the refusal's text, passes it on
 * to run, or lets the responder go unanswered.
 */
#include "shell/session/call_route.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "bridge/call.hpp"
#include "bridge/gate.hpp"
#include "shell/session/invocation.hpp"

namespace shell {

void take_call(const CallRoute& route, bridge::Call call, std::shared_ptr<Responder> responder,
               ChannelSender channels) {
  // A route lacking either function counts as empty, so the call is dropped before any verdict.
  if (!route) return;
  bridge::Verdict verdict = route.judge(call);
  if (auto* refused = std::get_if<bridge::Refused>(&verdict)) {
    responder->reject(std::move(refused->text));
    return;
  }
  if (auto* admitted = std::get_if<bridge::Admitted>(&verdict)) {
    route.run(std::move(*admitted), std::move(call), std::move(responder), std::move(channels));
  }
  // Unanswered: nothing is kept, and the page's promise never settles.
}

}  // namespace shell
