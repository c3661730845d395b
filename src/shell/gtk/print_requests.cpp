#include "shell/gtk/print_requests.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "shell/webview/prompt_gate.hpp"

namespace shell::gtk {

namespace {

using SharedGate = std::shared_ptr<PromptGate>;

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  // Held here too: the view and its handler may be gone when the dialog,
  // which runs its own loop, returns.
  const SharedGate gate = *static_cast<SharedGate*>(data);
  // Handled either way: an ignored request returns to the page at once.
  if (!gate->admit(PromptGate::Clock::now())) return TRUE;
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
  const WebKitPrintOperationResponse response =
      webkit_print_operation_run_dialog(operation, parent);
  gate->dialog_closed(PromptGate::Clock::now(), response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT);
  return TRUE;
}

}  // namespace

void gate_print_requests(WebKitWebView* view) {
  g_signal_connect_data(
      view, "print", G_CALLBACK(on_print), new SharedGate(std::make_shared<PromptGate>()),
      [](gpointer data, GClosure*) { delete static_cast<SharedGate*>(data); }, GConnectFlags{});
}

}  // namespace shell::gtk
