// How a platform's bridge transport hands a page command to the shell core:
// the call, the means to answer it once, and the page's channels.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "bridge/call.hpp"
#include "shell/invocation.hpp"

namespace shell {

// Called on the main thread. The responder may be answered from any thread;
// a call that must go unanswered simply never is.
using CallSink =
    std::function<void(bridge::Call call, std::shared_ptr<Responder> responder, ChannelSender)>;

// Whether `key` is this run's bridge key; reports a mismatch. Lets a
// transport refuse a call before it touches the call's data. May be called
// from any thread.
using KeyCheck = std::function<bool(std::string_view key)>;

}  // namespace shell
