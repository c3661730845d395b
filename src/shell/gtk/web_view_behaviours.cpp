#include "shell/gtk/web_view_behaviours.hpp"

#include "shell/gtk/load_handlers.hpp"
#include "shell/gtk/ui_handlers.hpp"

namespace shell::gtk {

namespace {

// A touchpad pinch would magnify the page; the event stops here, before the
// web view's zoom gesture sees it.
gboolean on_captured_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer) {
  return gdk_event_get_event_type(event) == GDK_TOUCHPAD_PINCH ? TRUE : FALSE;
}

WebKitWebView* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (WebKitWebView* found = find_web_view(child)) return found;
  }
  return nullptr;
}

}  // namespace

void apply_web_view_settings(WebKitSettings* settings) {
  webkit_settings_set_enable_fullscreen(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Pages may ask for camera and microphone; the user answers each request.
  webkit_settings_set_enable_media_stream(settings, TRUE);
}

void attach_web_view_behaviours(WebKitWebView* view) {
  attach_ui_handlers(view);
  attach_load_handlers(view);

  GtkEventController* pinch = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(pinch, GTK_PHASE_CAPTURE);
  g_signal_connect(pinch, "event", G_CALLBACK(on_captured_event), nullptr);
  gtk_widget_add_controller(GTK_WIDGET(view), pinch);
}

WebKitWebView* web_view_of(GtkWindow* window) {
  return window != nullptr ? find_web_view(GTK_WIDGET(window)) : nullptr;
}

}  // namespace shell::gtk
