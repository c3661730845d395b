#include "shell/gtk/dbus_notification_center.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/gtk/dbus_notification_text.hpp"
#include "shell/notification/notification_center.hpp"
#include "shell/notification/server_notification_waits.hpp"

namespace shell::gtk {

namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";
constexpr const char* server_interface = "org.freedesktop.Notifications";

// A notification whose answer is awaited must reach the server within this
// time after it was handed over, or the wait ends with no answer.
constexpr gint64 delivery_window_us = 2 * G_USEC_PER_SEC;

struct Outgoing {
  DesktopNotification notification;
  OutcomeCallback on_outcome;
  gint64 handed_over_us = 0;
};

void report(OutcomeCallback& on_outcome, NotificationOutcome outcome) {
  if (on_outcome) std::exchange(on_outcome, nullptr)(std::move(outcome));
}

}  // namespace

// The bus, the server's capabilities and the queue of notifications not yet
// sent; what the answers mean is the table of waits' business. Lives on the
// main thread. GLib callbacks hold it through a heap copy of a shared
// pointer, so a late reply never meets a destroyed centre.
struct DbusNotificationCenter::State : std::enable_shared_from_this<State> {
  enum class Bus { unknown, connecting, ready };
  enum class Capabilities { unknown, asking, known };

  NotifyIdentity identity;
  DbusNotificationCenter::BringForward bring_forward;
  bool shut_down = false;

  Bus bus = Bus::unknown;
  // A reference of our own, dropped at shut-down while the state may live
  // on in pending callbacks.
  GDBusConnection* connection = nullptr;
  std::vector<guint> subscriptions;

  Capabilities capabilities = Capabilities::unknown;
  bool body_markup = false;
  bool server_actions = false;
  // Bumped when the server changes hands: an older answer is stale.
  unsigned server_generation = 0;

  std::deque<Outgoing> queue;
  ServerNotificationWaits waits;

  using Hold = std::shared_ptr<State>;
  gpointer hold() { return new Hold(shared_from_this()); }
  static std::unique_ptr<Hold> release(gpointer data) {
    return std::unique_ptr<Hold>(static_cast<Hold*>(data));
  }

  void enqueue(Outgoing outgoing) {
    if (shut_down) {
      report(outgoing.on_outcome, {});
      return;
    }
    queue.push_back(std::move(outgoing));
    pump();
  }

  void pump() {
    if (queue.empty()) return;
    if (bus == Bus::unknown) {
      bus = Bus::connecting;
      g_bus_get(G_BUS_TYPE_SESSION, nullptr, &State::on_bus, hold());
      return;
    }
    if (bus == Bus::connecting) return;
    switch (capabilities) {
      case Capabilities::unknown:
        ask_capabilities();
        return;
      case Capabilities::asking:
        return;
      case Capabilities::known:
        flush(body_markup, server_actions);
        return;
    }
  }

  void flush(bool markup, bool actions) {
    while (!queue.empty()) {
      Outgoing next = std::move(queue.front());
      queue.pop_front();
      send(std::move(next), markup, actions);
    }
  }

  void fail_queue() {
    std::deque<Outgoing> failed;
    failed.swap(queue);
    for (auto& outgoing : failed) report(outgoing.on_outcome, {});
  }

  // -- the bus ---------------------------------------------------------
  static void on_bus(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    auto self = release(data);
    State& state = **self;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) connection = g_bus_get_finish(result, &error);
    if (state.shut_down) return;
    if (connection == nullptr) {
      // No session bus: nothing can be shown. A later notification tries
      // again.
      state.bus = Bus::unknown;
      state.fail_queue();
      return;
    }
    state.connection = g_steal_pointer(&connection);
    state.bus = Bus::ready;
    state.subscribe();
    state.pump();
  }

  void subscribe() {
    // Some servers send their signals to every client: the handlers keep
    // only the ids this centre waits for.
    subscriptions.push_back(g_dbus_connection_signal_subscribe(
        connection, server_name, server_interface, "ActionInvoked", server_path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &State::on_action_invoked, hold(), &State::drop_hold));
    subscriptions.push_back(g_dbus_connection_signal_subscribe(
        connection, server_name, server_interface, "ActivationToken", server_path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &State::on_activation_token, hold(), &State::drop_hold));
    subscriptions.push_back(g_dbus_connection_signal_subscribe(
        connection, server_name, server_interface, "NotificationClosed", server_path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &State::on_notification_closed, hold(), &State::drop_hold));
    subscriptions.push_back(g_dbus_connection_signal_subscribe(
        connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", server_name, G_DBUS_SIGNAL_FLAGS_NONE, &State::on_owner_changed,
        hold(), &State::drop_hold));
  }

  static void drop_hold(gpointer data) { release(data); }

  // -- capabilities ------------------------------------------------------
  struct CapabilitiesCall {
    Hold state;
    unsigned generation;
  };

  void ask_capabilities() {
    capabilities = Capabilities::asking;
    auto* call = new CapabilitiesCall{shared_from_this(), server_generation};
    g_dbus_connection_call(connection, server_name, server_path, server_interface,
                           "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(delivery_window_us / 1000),
                           nullptr, &State::on_capabilities, call);
  }

  static void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CapabilitiesCall> call(static_cast<CapabilitiesCall*>(data));
    State& state = *call->state;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (state.shut_down) return;
    if (call->generation != state.server_generation) {
      // The server changed meanwhile: ask the new one.
      state.capabilities = Capabilities::unknown;
      state.pump();
      return;
    }
    if (reply == nullptr) {
      // Unknown capabilities: escape, since showing "&lt;" is better than
      // letting a page's markup through; and offer no click where none is
      // awaited. Ask again next time.
      state.capabilities = Capabilities::unknown;
      state.flush(true, false);
      return;
    }
    bool markup = false;
    bool actions = false;
    g_autoptr(GVariantIter) names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar* name = nullptr;
    while (g_variant_iter_next(names, "&s", &name)) {
      if (g_strcmp0(name, "body-markup") == 0) markup = true;
      if (g_strcmp0(name, "actions") == 0) actions = true;
    }
    state.body_markup = markup;
    state.server_actions = actions;
    state.capabilities = Capabilities::known;
    state.pump();
  }

  // -- Notify ----------------------------------------------------------
  struct NotifyCall {
    Hold state;
    std::vector<NotificationButton> buttons;
    OutcomeCallback on_outcome;
    bool clickable_plain = false;
  };

  void send(Outgoing outgoing, bool markup, bool actions) {
    const bool answers = static_cast<bool>(outgoing.on_outcome);
    // Nobody waits for a plain one, yet a click on its body still brings
    // the window forward, as on the other desktop. A server without actions
    // would show the body's action as a button, or refuse it.
    const bool clickable_plain = !answers && actions;
    if (!answers) outgoing.notification.buttons.clear();
    GVariant* arguments =
        notify_arguments(identity, outgoing.notification, answers || clickable_plain, markup);
    gint timeout_ms = -1;  // the bus's default: nobody waits for a plain one
    if (answers) {
      const gint64 left_us = outgoing.handed_over_us + delivery_window_us - g_get_monotonic_time();
      timeout_ms = static_cast<gint>(std::max<gint64>(1, left_us / 1000));
    }
    auto* call = new NotifyCall{shared_from_this(), std::move(outgoing.notification.buttons),
                                std::move(outgoing.on_outcome), clickable_plain};
    g_dbus_connection_call(connection, server_name, server_path, server_interface, "Notify",
                           arguments, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, timeout_ms,
                           nullptr, &State::on_notified, call);
  }

  static void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    State& state = *call->state;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr || state.shut_down) {
      // Not delivered in time, no server, or refused: no answer will come.
      report(call->on_outcome, {});
      return;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    if (call->on_outcome) {
      state.waits.shown(id, std::move(call->buttons), std::move(call->on_outcome));
    } else if (call->clickable_plain) {
      state.waits.shown_plain(id);
    }
  }

  // -- the user's answer -----------------------------------------------
  static void on_activation_token(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                  const gchar* /*path*/, const gchar* /*interface*/,
                                  const gchar* /*signal*/, GVariant* parameters, gpointer data) {
    State& state = **static_cast<Hold*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const gchar* token = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &token);
    state.waits.activation_token(id, token);
  }

  static void on_action_invoked(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                const gchar* /*path*/, const gchar* /*interface*/,
                                const gchar* /*signal*/, GVariant* parameters, gpointer data) {
    State& state = **static_cast<Hold*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    auto answer = state.waits.answered(id, key);
    if (!answer) return;
    // Some servers leave a notification on screen after an action.
    state.close_notification(id);
    // The user answered in the notification, or clicked a plain one: the
    // window comes forward, as an application's does when its notification
    // is clicked. A plain one reports to nobody.
    if (state.bring_forward) state.bring_forward(answer->activation_token);
    answer->report();
  }

  static void on_notification_closed(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                     const gchar* /*path*/, const gchar* /*interface*/,
                                     const gchar* /*signal*/, GVariant* parameters, gpointer data) {
    State& state = **static_cast<Hold*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
    guint32 id = 0;
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    state.waits.closed(id);
  }

  static void on_owner_changed(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                               const gchar* /*path*/, const gchar* /*interface*/,
                               const gchar* /*signal*/, GVariant* parameters, gpointer data) {
    State& state = **static_cast<Hold*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    if (g_strcmp0(name, server_name) != 0) return;
    // Another server, other capabilities; the old server's notifications
    // went with it, and no answer to them can come.
    ++state.server_generation;
    if (state.capabilities == Capabilities::known) state.capabilities = Capabilities::unknown;
    if (old_owner != nullptr && *old_owner != '\0') state.waits.end_all();
  }

  void close_notification(guint32 id) {
    g_dbus_connection_call(connection, server_name, server_path, server_interface,
                           "CloseNotification", g_variant_new("(u)", id), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }

  void shut_down_now() {
    shut_down = true;
    if (connection != nullptr) {
      for (guint id : subscriptions) g_dbus_connection_signal_unsubscribe(connection, id);
      subscriptions.clear();
      g_clear_object(&connection);
    }
    fail_queue();
    waits.end_all();
  }
};

DbusNotificationCenter::DbusNotificationCenter(std::string app_name, std::string desktop_entry,
                                               BringForward bring_forward)
    : state_(std::make_shared<State>()) {
  state_->identity = NotifyIdentity{std::move(app_name), std::move(desktop_entry)};
  state_->bring_forward = std::move(bring_forward);
}

DbusNotificationCenter::~DbusNotificationCenter() {
  // Runs on the main thread, like every other use of the state.
  state_->shut_down_now();
}

void DbusNotificationCenter::show(DesktopNotification notification, OutcomeCallback on_outcome) {
  struct Job {
    std::shared_ptr<State> state;
    Outgoing outgoing;
  };
  auto* job = new Job{
      state_, Outgoing{std::move(notification), std::move(on_outcome), g_get_monotonic_time()}};
  // Runs at once on the main thread, or is queued to it from another.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* queued = static_cast<Job*>(data);
        queued->state->enqueue(std::move(queued->outgoing));
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<Job*>(data); });
}

}  // namespace shell::gtk
