// How a platform's bridge transport hands a page command to the shell core:
// the call, the means to answer it once, and the page's channels.
#pragma once

#include <functional>
#include <memory>

#include "bridge/call.hpp"
#include "bridge/gate.hpp"
#include "shell/session/invocation.hpp"

namespace shell {

// Called on the main thread. The responder may be answered from any thread;
// a call that must go unanswered simply never is.
using CallSink =
    std::function<void(bridge::Call call, std::shared_ptr<Responder> responder, ChannelSender)>;

// The gate's verdict on a call judged by what a transport knows before it
// reads the call's arguments (origin, key, labels, identifier); reports a
// key mismatch. Lets a transport leave a refused call's data untouched.
using CallJudge = std::function<bridge::Verdict(const bridge::Call& call)>;

}  // namespace shell
