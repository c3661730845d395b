#include "shell/gtk/navigation_bridge.hpp"

#include <utility>

#include "shell/navigation_admission.hpp"
#include "shell/window_spec.hpp"

namespace shell::gtk {

namespace {

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // No window ever opens besides the main one.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  auto* handler = static_cast<NavigationHandler*>(data);
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (admit_navigation(webkit_uri_request_get_uri(request), *handler)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

}  // namespace

void attach_navigation_handler(WebKitWebView* view, NavigationHandler handler) {
  auto* stored = new NavigationHandler(std::move(handler));
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), stored,
      [](gpointer data, GClosure*) { delete static_cast<NavigationHandler*>(data); },
      GConnectFlags{});
}

}  // namespace shell::gtk
