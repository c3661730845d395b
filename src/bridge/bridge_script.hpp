// The bridge's page script, with this run's key written into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/bridge_key.hpp"

namespace bridge {

// Where the key goes in the embedded script.
inline constexpr std::string_view key_placeholder = "@VELTRANO_BRIDGE_KEY@";
// Name of the page-side function the native side calls with each channel
// message: __VELTRANO_CHANNEL__(<number>, <JSON message>).
inline constexpr std::string_view channel_delivery_function = "__VELTRANO_CHANNEL__";
// Name of the script message handler of the fallback transport.
inline constexpr std::string_view message_handler_name = "veltranoBridge";
// The script world of the message sender and of the message handler: no
// page script runs there.
inline constexpr std::string_view sender_world = "veltrano-bridge";
// Header of the request transport that carries the key.
inline constexpr std::string_view key_header = "Veltrano-Bridge-Key";
// Status of the request transport's answer to a call that gets no reply (a
// wrong key): the page script leaves that call's promise unsettled.
inline constexpr unsigned unanswered_status = 403;

// How a web view's bridge carries calls; each backend names its own, and
// the page script is prepared for it.
enum class Transport {
  // Requests on the bridge's scheme; messages only once a request failed
  // (a page whose policy blocks the scheme). For a web view that hands a
  // request's head to the application before its body, and lets the
  // application leave the body unread (WKWebView).
  requests_first,
  // Messages from the first call on; the scheme is not registered at all.
  // For a web view that copies a request's whole body into the
  // application's process before any handler runs (WebKitGTK): no bound of
  // the application's could stop a page's request there.
  messages_only,
};

// The embedded script text, key placeholder and all.
std::string_view bridge_script_template();

// The script with `key` in place of the placeholder, sending its calls by
// `transport`.
std::string prepare_bridge_script(const BridgeKey& key, Transport transport);

// The message sender (bridge_sender.js) with `key` in place, for the
// sender world.
std::string prepare_sender_script(const BridgeKey& key);

// The message sender for a web view without script worlds of its own
// (bridge_page_sender.js) with `key` in place, for the page's world.
std::string prepare_page_sender_script(const BridgeKey& key);

// The script text that hands `message` to channel `channel` in the page.
std::string channel_delivery_script(std::uint32_t channel, std::string_view message_json);

}  // namespace bridge
