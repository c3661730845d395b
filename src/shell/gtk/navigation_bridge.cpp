#include "shell/gtk/navigation_bridge.hpp"

#include <memory>
#include <utility>

#include "shell/desktop/download_links.hpp"
#include "shell/initiator.hpp"
#include "shell/webview/download_rule.hpp"
#include "shell/webview/navigation_admission.hpp"
#include "shell/window_spec.hpp"

namespace shell::gtk {

namespace {

struct Navigation {
  NavigationHandler handler;
  std::shared_ptr<desktop::DownloadLinkClicks> download_links;

  // WebKitGTK marks no navigation as a download: a link's is told apart by
  // the click that started it.
  bool is_download(WebKitNavigationAction* action, const char* address) const {
    return download_links != nullptr && address != nullptr &&
           webkit_navigation_action_get_navigation_type(action) ==
               WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
           download_links->is_download(address, desktop::DownloadLinkClicks::Clock::now());
  }
};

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
  const auto& navigation = *static_cast<Navigation*>(data);
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* address = webkit_uri_request_get_uri(request);
  // A download never reaches the application's handler: it is refused here.
  if (navigation_action_decision(navigation.is_download(action, address)) == LoadDecision::cancel) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // WebKit marks a navigation that follows the user's click or key, also one
  // a page script starts while handling it (the page integration's routed
  // links); a page cannot forge the mark.
  const Initiator initiator =
      webkit_navigation_action_is_user_gesture(action) != FALSE ? Initiator::user : Initiator::page;
  if (admit_navigation(address, navigation.handler, initiator)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

}  // namespace

void attach_navigation_handler(WebKitWebView* view, NavigationHandler handler,
                               std::shared_ptr<desktop::DownloadLinkClicks> download_links) {
  auto* stored = new Navigation{std::move(handler), std::move(download_links)};
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), stored,
      [](gpointer data, GClosure*) { delete static_cast<Navigation*>(data); }, GConnectFlags{});
}

}  // namespace shell::gtk
