/*
 * Ties a session to its web view by hanging a heap-allocated shared_ptr on the GObject, whose
 * teardown then releases it.
 */
#include "shell/gtk/view_session.hpp"

#include <memory>
#include <utility>

#include "shell/session/document_session.hpp"

namespace shell::gtk {

namespace {

constexpr char session_key[] = "veltrano-bridge-session";

// Runs too when keep_session replaces an earlier session on the same view. Other holders can
// outlive this reference, so closed() tells the session the view is gone.
void forget_view(gpointer data) {
  auto* session = static_cast<std::shared_ptr<DocumentSession>*>(data);
  (*session)->closed();
  delete session;
}

}  // namespace

void keep_session(WebKitWebView* view, std::shared_ptr<DocumentSession> session) {
  g_object_set_data_full(G_OBJECT(view), session_key,
                         new std::shared_ptr<DocumentSession>(std::move(session)), &forget_view);
}

std::shared_ptr<DocumentSession> session_of(WebKitWebView* view) {
  auto* session = static_cast<std::shared_ptr<DocumentSession>*>(
      g_object_get_data(G_OBJECT(view), session_key));
  return session != nullptr ? *session : nullptr;
}

}  // namespace shell::gtk
