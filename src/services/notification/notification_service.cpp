/*
 * Carries out the page's notification commands: it checks arguments, keeps listeners and action
 * types, and passes a bounded notification to the desktop's center. Command handling starts in
 * handle, and each recognized command settles its responder once, with a rejection at the first
 * failure or a resolution at the end. The product name and the context's center come from setup;
 * until it runs, center_ points at the member no_center_. The user's answer arrives later through
 * a callback that shares ownership of the listener list, so it does not need the service object.
 */
#include "services/notification/notification_service.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bridge/json_reader.hpp"
#include "bridge/messages.hpp"
#include "services/notification/action_event.hpp"
#include "services/notification/action_types.hpp"
#include "services/notification/listeners.hpp"
#include "services/notification/messages.hpp"
#include "services/notification/notification_options.hpp"
#include "services/notification/notification_script.hpp"
#include "services/notification/payload_bounds.hpp"
#include "shell/notification/notification_center.hpp"
#include "shell/service.hpp"
#include "shell/session/invocation.hpp"
#include "support/expected.hpp"

namespace services::notification {

namespace {

namespace json = bridge::json;
using Json = nlohmann::json;

// Draws from the whole 32-bit range, so zero and negative ids are possible. The generator is per
// thread, which spares the calls a lock. Nothing here compares the result with ids already in use.
std::int32_t random_id() {
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
  return any(generator);
}

// {"id": integer} records of `remove_active`; read only to check them.
json::Read<std::int32_t> read_active_entry(const Json& value) {
  if (!value.is_object()) {
    return support::unexpected(bridge::messages::invalid_type(json::describe(value), "a map"));
  }
  // Tested before at(), which throws on a missing key.
  if (!value.contains("id")) return support::unexpected(bridge::messages::missing_field("id"));
  return json::read_i32(value.at("id"));
}

// The bool carries no information beyond success. Null and an empty array pass; [{"id": 3}, {}] is
// refused at its second entry for the missing id.
json::Read<bool> read_active_list(const Json& value) {
  if (value.is_null()) return true;
  if (!value.is_array()) {
    return support::unexpected(bridge::messages::invalid_type(json::describe(value), "a sequence"));
  }
  for (const auto& entry : value) {
    if (auto read = read_active_entry(entry); !read) return support::unexpected(read.error());
  }
  return true;
}

}  // namespace

NotificationService::NotificationService()
    : action_types_(std::make_shared<ActionTypeRegistry>()),
      listeners_(std::make_shared<ListenerList>()) {}

std::optional<std::string_view> NotificationService::page_script() const {
  return scripts::notification_page;
}

support::expected<void, std::string> NotificationService::setup(shell::ServiceContext& context) {
  const auto& configuration = context.configuration();
  // The package name stands in only when no product name is set; notify later uses the result as
  // the title of untitled notifications.
  product_name_ = configuration.settings.product_name.value_or(configuration.package.name);
  // Kept by address, so the center has to outlive the later notify calls.
  center_ = &context.notification_center();
  return {};
}

// True means that the command was recognized, not that it succeeded: a rejected call returns true
// as well. On false the responder has not been touched, so the caller can still answer.
bool NotificationService::handle(shell::Invocation& call) {
  const std::string& command = call.command;
  if (command == "notify") {
    notify(call);
  } else if (command == "request_permission") {
    call.responder->resolve(std::string(messages::permission_granted));
  } else if (command == "is_permission_granted") {
    call.responder->resolve(true);
  } else if (command == "remove_active") {
    remove_active(call);
  } else if (command == "register_action_types") {
    register_action_types(call);
  } else if (command == "register_listener") {
    register_listener(call);
  } else if (command == "remove_listener") {
    remove_listener(call);
  } else {
    return false;
  }
  return true;
}

void NotificationService::notify(shell::Invocation& call) {
  auto read =
      json::argument<NotificationOptions>(call.arguments, "options", call.command, read_options);
  if (!read) {
    call.responder->reject(read.error());
    return;
  }
  NotificationOptions options = std::move(*read);
  // Filled in before event_record sees the options, so the record is built from options that have
  // an id even if the page sent none. An id of 0 counts as present and is kept.
  if (!options.id) options.id = random_id();

  // The fallbacks apply to absent or null texts only; an empty title from the page stays empty.
  shell::DesktopNotification shown{
      .title = options.title.value_or(product_name_),
      .body = options.body.value_or(""),
      .sound = options.sound,
      .buttons = {},
  };
  // Asked once, at the time of showing: a listener registered afterwards adds no buttons to this
  // notification.
  const bool wanted = response_wanted(*listeners_);
  shown.buttons = buttons_for(wanted, options, *action_types_);

  // Without buttons there is nothing to answer: a click on such a
  // notification is not reported, even to a listening page.
  // The wait keeps the bounded record the event needs, not the options.
  shell::OutcomeCallback on_outcome;
  // Tested before shown is moved away below. Trimming in bounded cuts a longer list to 16 buttons
  // but never to none, so the test also holds for what is shown.
  if (!shown.buttons.empty()) {
    // Captures the shared pointer and a finished record instead of this, so both stay valid for as
    // long as the callback is held.
    on_outcome = [listeners = listeners_,
                  record = event_record(options)](shell::NotificationOutcome outcome) {
      if (auto action = reported_action(outcome)) {
        deliver_action_event(*listeners, action_performed_event(*action, record));
      }
    };
  }
  // With no buttons the callback passed here is empty. The page's call resolves right after this,
  // without waiting for the user's answer.
  center_->show(bounded(std::move(shown)), std::move(on_outcome));
  call.responder->resolve(nullptr);
}

void NotificationService::register_action_types(shell::Invocation& call) {
  auto types = json::argument<std::vector<NotificationActionType>>(call.arguments, "types",
                                                                   call.command, read_action_types);
  if (!types) {
    call.responder->reject(types.error());
    return;
  }
  if (auto kept = action_types_->register_types(std::move(*types)); !kept) {
    // The registry returns a bare explanation, so the command and argument frame is added here;
    // the error from json::argument above is passed on as it is.
    call.responder->reject(bridge::messages::invalid_args("types", call.command, kept.error()));
    return;
  }
  call.responder->resolve(nullptr);
}

void NotificationService::register_listener(shell::Invocation& call) {
  auto event =
      json::argument<std::string>(call.arguments, "event", call.command, json::read_string);
  if (!event) {
    call.responder->reject(event.error());
    return;
  }
  auto channel =
      json::argument<std::uint32_t>(call.arguments, "handler", call.command, json::read_channel);
  if (!channel) {
    call.responder->reject(channel.error());
    return;
  }
  // Checked after both arguments are read, so a wrongly typed handler is reported ahead of an
  // overlong name. The size is in bytes: 256 passes, 257 is refused.
  if (event->size() > ListenerList::max_event_name_bytes) {
    call.responder->reject(bridge::messages::invalid_args(
        "event", call.command, messages::event_name_too_long(ListenerList::max_event_name_bytes)));
    return;
  }
  // The listener ends with the document that registered it.
  const auto added = listeners_->add(
      {.event = std::move(*event), .channel = *channel, .send = call.send_to_channel});
  // The event string has been moved from by now, so nothing below may use its text.
  if (added == ListenerList::Added::list_full) {
    call.responder->reject(bridge::messages::invalid_args(
        "handler", call.command, messages::too_many_listeners(ListenerList::max_listeners)));
    return;
  }
  call.responder->resolve(nullptr);
}

void NotificationService::remove_listener(shell::Invocation& call) {
  auto event =
      json::argument<std::string>(call.arguments, "event", call.command, json::read_string);
  if (!event) {
    call.responder->reject(event.error());
    return;
  }
  // The channel comes under "channelId" here but under "handler" when registering.
  auto channel =
      json::argument<std::uint32_t>(call.arguments, "channelId", call.command, json::read_u32);
  if (!channel) {
    call.responder->reject(channel.error());
    return;
  }
  // A pair that was never registered matches nothing, and the call still resolves.
  listeners_->remove(*event, *channel);
  call.responder->resolve(nullptr);
}

void NotificationService::remove_active(shell::Invocation& call) {
  // Optional: absent and null both mean "none named". Nothing is removed on
  // this desktop; a malformed list is still refused.
  if (call.arguments.is_object() && call.arguments.contains("notifications")) {
    // Only the failure matters here. Arguments that are not an object skip the check and resolve
    // too.
    auto checked =
        json::argument<bool>(call.arguments, "notifications", call.command, read_active_list);
    if (!checked) {
      call.responder->reject(checked.error());
      return;
    }
  }
  call.responder->resolve(nullptr);
}

}  // namespace services::notification
