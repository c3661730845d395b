#include "shell/gtk/ui_handlers.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/webview/open_panel_settings.hpp"
#include "shell/webview/prompt_gate.hpp"
#include "shell/webview/user_prompts.hpp"
#include "url/url.hpp"

namespace shell::gtk {

namespace {

// Page dialogs are answered at once and nothing is shown: alert returns,
// confirm is false, prompt is null (its text is left unset). Leaving a page
// is never held up by a question either.
gboolean on_script_dialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      break;
  }
  return TRUE;
}

GtkWindow* window_of(WebKitWebView* view) {
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
  return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

// --- file inputs ----------------------------------------------------------

void on_file_chosen(GtkNativeDialog* chooser, int response, gpointer data) {
  // The panel and the request were kept for this answer and end with it.
  g_autoptr(GtkNativeDialog) panel = chooser;
  g_autoptr(WebKitFileChooserRequest) request = static_cast<WebKitFileChooserRequest*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_autoptr(GListModel) files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(panel));
    G_GNUC_END_IGNORE_DEPRECATIONS
    std::vector<std::string> paths;
    for (guint i = 0; i < g_list_model_get_n_items(files); ++i) {
      g_autoptr(GFile) file = static_cast<GFile*>(g_list_model_get_item(files, i));
      g_autofree char* path = g_file_get_path(file);
      if (path != nullptr) paths.emplace_back(path);
    }
    std::vector<const char*> list;
    for (const auto& path : paths) list.push_back(path.c_str());
    list.push_back(nullptr);
    if (paths.empty()) {
      webkit_file_chooser_request_cancel(request);
    } else {
      webkit_file_chooser_request_select_files(request, list.data());
    }
  } else {
    // The input keeps what it had.
    webkit_file_chooser_request_cancel(request);
  }
}

// The system's file panel as shell/webview/open_panel_settings sets it: files,
// several exactly when the input asks for several, no filter by type
// whatever the input accepts, modal. WebKitGTK does not pass on a request
// for folders, so the panel picks files only.
gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  const OpenPanelSettings settings = open_panel_settings(FileInputRequest{
      .multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE,
      .directories = false});
  const std::string title(settings.allow_multiple ? prompts::open_files_title
                                                  : prompts::open_file_title);
  const std::string accept(prompts::open_button);
  const std::string cancel(prompts::cancel_button);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), window_of(view), GTK_FILE_CHOOSER_ACTION_OPEN, accept.c_str(), cancel.c_str());
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                       settings.allow_multiple ? TRUE : FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser),
                              settings.application_modal ? TRUE : FALSE);
  g_object_ref(request);
  g_signal_connect(chooser, "response", G_CALLBACK(on_file_chosen), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  return TRUE;
}

// --- camera and microphone -----------------------------------------------

// The question names the top document's host. WebKitGTK does not say which
// frame asks; a frame of another site can ask only when the top document
// delegated the camera or microphone to it (allow="camera; microphone"),
// so the top document's site is the one that answers for the request.
std::string host_of_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  auto address = url::Url::parse(uri != nullptr ? uri : "");
  return address ? address->hostname() : std::string();
}

using SharedGate = std::shared_ptr<PromptGate>;

// One question on screen: the request it decides and the view's gate. The
// dialog owns it, so a dialog destroyed without an answer (its window
// closed) still denies the request and lets the gate know.
class MediaQuestion {
 public:
  MediaQuestion(WebKitPermissionRequest* request, SharedGate gate)
      : request_(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))), gate_(std::move(gate)) {}
  MediaQuestion(const MediaQuestion&) = delete;
  MediaQuestion& operator=(const MediaQuestion&) = delete;
  ~MediaQuestion() {
    answer(false);
    g_object_unref(request_);
  }

  void answer(bool allowed) {
    if (answered_) return;
    answered_ = true;
    if (allowed) {
      webkit_permission_request_allow(request_);
    } else {
      webkit_permission_request_deny(request_);
    }
    gate_->dialog_closed(PromptGate::Clock::now(), allowed);
  }

 private:
  WebKitPermissionRequest* request_;
  SharedGate gate_;
  bool answered_ = false;
};

constexpr const char* media_question_key = "vel-media-question";

void on_media_answer(GtkDialog* dialog, int response, gpointer) {
  auto* question =
      static_cast<MediaQuestion*>(g_object_get_data(G_OBJECT(dialog), media_question_key));
  question->answer(response == GTK_RESPONSE_ACCEPT);
  gtk_window_destroy(GTK_WINDOW(dialog));
}

// The user decides; the page gets a device only on an explicit yes.
void ask_for_media(WebKitWebView* view, WebKitUserMediaPermissionRequest* request,
                   SharedGate gate) {
  prompts::MediaRequest what{
      .camera = webkit_user_media_permission_is_for_video_device(request) != FALSE,
      .microphone = webkit_user_media_permission_is_for_audio_device(request) != FALSE,
      .screen = webkit_user_media_permission_is_for_display_device(request) != FALSE,
  };
  const std::string question = prompts::media_question(what, host_of_page(view));
  const std::string detail(prompts::media_detail);
  const std::string deny(prompts::deny_button);
  const std::string allow(prompts::allow_button);

  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* dialog = gtk_message_dialog_new(
      window_of(view),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), deny.c_str(), GTK_RESPONSE_REJECT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), allow.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_title(GTK_WINDOW(dialog), question.c_str());

  g_object_set_data_full(G_OBJECT(dialog), media_question_key,
                         new MediaQuestion(WEBKIT_PERMISSION_REQUEST(request), std::move(gate)),
                         [](gpointer data) { delete static_cast<MediaQuestion*>(data); });
  g_signal_connect(dialog, "response", G_CALLBACK(on_media_answer), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

// Only camera, microphone and screen are asked about; every other kind of
// request keeps the web view's default, which is to deny. A page or frame
// that asks in a loop meets the gate: one question at a time, and after a
// refusal a quiet time in which it is answered no without asking.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer data) {
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
  // Held by the question too: the view may be gone when the user answers.
  const SharedGate gate = *static_cast<SharedGate*>(data);
  if (!gate->admit(PromptGate::Clock::now())) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  ask_for_media(view, WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request), gate);
  return TRUE;
}

// --- new windows ----------------------------------------------------------

// Every request for a new web view is answered with none: window.open
// returns null and the page stays where it is.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// --- full screen, context menu -------------------------------------------

// An element in full screen fills the screen: the shell's own bars above the
// web view step aside until it leaves. The web view itself then makes the
// window full screen.
void show_chrome(WebKitWebView* view, bool visible) {
  GtkWidget* web = GTK_WIDGET(view);
  GtkWidget* parent = gtk_widget_get_parent(web);
  if (parent == nullptr) return;
  for (GtkWidget* child = gtk_widget_get_first_child(parent); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (child != web) gtk_widget_set_visible(child, visible ? TRUE : FALSE);
  }
}

gboolean on_enter_fullscreen(WebKitWebView* view, gpointer) {
  show_chrome(view, false);
  return FALSE;
}

gboolean on_leave_fullscreen(WebKitWebView* view, gpointer) {
  show_chrome(view, true);
  return FALSE;
}

// The standard menu, unchanged but for the element inspector, which a web
// view without developer tools must not offer.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer) {
  g_autoptr(GList) items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* it = items; it != nullptr; it = it->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(it->data);
    if (webkit_context_menu_item_get_stock_action(item) ==
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) {
      webkit_context_menu_remove(menu, item);
    }
  }
  return FALSE;
}

}  // namespace

void attach_ui_handlers(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), nullptr);
  g_signal_connect_data(
      view, "permission-request", G_CALLBACK(on_permission_request),
      new SharedGate(std::make_shared<PromptGate>()),
      [](gpointer data, GClosure*) { delete static_cast<SharedGate*>(data); }, GConnectFlags{});
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_enter_fullscreen), nullptr);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(on_leave_fullscreen), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace shell::gtk
