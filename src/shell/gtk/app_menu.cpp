#include "shell/gtk/app_menu.hpp"

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "config/configuration.hpp"
#include "config/window_icon.hpp"
#include "shell/gtk/about_dialog.hpp"
#include "shell/gtk/dialogs_before_close.hpp"
#include "shell/gtk/menubar_focus_fix.hpp"
#include "shell/gtk/web_view_behaviours.hpp"
#include "shell/menu/menu_model.hpp"

namespace shell::gtk {

namespace {

using menu::Action;

// What the actions need after start-up; owned by the application object.
struct MenuState {
  GtkApplication* application;
  menu::AboutContent about;
  config::WindowIcon icon;
};

// The key window: the one the user acts in.
GtkWindow* key_window(const MenuState& state) {
  return gtk_application_get_active_window(state.application);
}

// Editing entries act on the page in the key window's web view, where the
// page's own text fields and selection live. In a window whose focus is a
// GTK text widget instead, they act on that widget.
void edit(const MenuState& state, const char* webkit_command, const char* widget_action) {
  GtkWindow* window = key_window(state);
  if (window == nullptr) return;
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
  WebKitWebView* view = web_view_of(window);
  if (focus != nullptr && view != nullptr &&
      (focus == GTK_WIDGET(view) || gtk_widget_is_ancestor(focus, GTK_WIDGET(view)))) {
    webkit_web_view_execute_editing_command(view, webkit_command);
  } else if (focus != nullptr) {
    gtk_widget_activate_action(focus, widget_action, nullptr);
  } else if (view != nullptr) {
    webkit_web_view_execute_editing_command(view, webkit_command);
  }
}

// Runs once the key or click that asked for it has been handled, so that a
// window is never destroyed under its own event handlers. Ahead of
// everything else waiting: an idle callback would wait for as long as a page
// keeps the loop busy (a flood of calls held Quit up for seconds).
void after_this_event(GtkApplication* application, GtkWindow* window,
                      void (*act)(GtkApplication*, GtkWindow*)) {
  struct Deferred {
    GtkApplication* application;
    GtkWindow* window;
    void (*act)(GtkApplication*, GtkWindow*);
  };
  auto* deferred =
      new Deferred{GTK_APPLICATION(g_object_ref(application)),
                   window != nullptr ? GTK_WINDOW(g_object_ref(window)) : nullptr, act};
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        const std::unique_ptr<Deferred> d(static_cast<Deferred*>(data));
        // The references taken above end with this run.
        g_autoptr(GtkApplication) held_application = d->application;
        g_autoptr(GtkWindow) held_window = d->window;
        d->act(held_application, held_window);
        return G_SOURCE_REMOVE;
      },
      deferred, nullptr);
}

// A dialog that WebKit runs in a loop of its own (the print dialog a page
// asked for) would hold the process until the user answers it, so ending the
// run closes such windows first and goes on once their loops have returned:
// the window and its web view are never destroyed from inside such a loop.
void close_dialogs_then(GtkApplication* application, GtkWindow* window,
                        void (*act)(GtkApplication*, GtkWindow*)) {
  close_foreign_dialogs(application);
  after_this_event(application, window, act);
}

void quit_now(GtkApplication* application) {
  g_autoptr(GList) windows = g_list_copy(gtk_application_get_windows(application));
  for (GList* it = windows; it != nullptr; it = it->next) {
    gtk_window_destroy(GTK_WINDOW(it->data));
  }
  g_application_quit(G_APPLICATION(application));
}

void perform(Action action, const MenuState& state) {
  GtkWindow* window = key_window(state);
  switch (action) {
    case Action::about:
      show_about_dialog(window, state.about, state.icon);
      return;
    case Action::quit:
      // Ends the run at once: no exit request is raised, so nothing can keep
      // the application going, not even a page that is still loading. The
      // windows and their web views go first, as when the last one closes,
      // so that nothing of them is left to tear down while the process exits.
      after_this_event(state.application, nullptr, [](GtkApplication* application, GtkWindow*) {
        close_dialogs_then(application, nullptr,
                           [](GtkApplication* app, GtkWindow*) { quit_now(app); });
      });
      return;
    case Action::close_window:
      // Closing the last window ends the application as any close does.
      if (window != nullptr) {
        after_this_event(state.application, window, [](GtkApplication* app, GtkWindow* closing) {
          close_dialogs_then(app, closing,
                             [](GtkApplication*, GtkWindow* last) { gtk_window_close(last); });
        });
      }
      return;
    case Action::undo:
      edit(state, WEBKIT_EDITING_COMMAND_UNDO, "text.undo");
      return;
    case Action::redo:
      edit(state, WEBKIT_EDITING_COMMAND_REDO, "text.redo");
      return;
    case Action::cut:
      edit(state, WEBKIT_EDITING_COMMAND_CUT, "clipboard.cut");
      return;
    case Action::copy:
      edit(state, WEBKIT_EDITING_COMMAND_COPY, "clipboard.copy");
      return;
    case Action::paste:
      edit(state, WEBKIT_EDITING_COMMAND_PASTE, "clipboard.paste");
      return;
    case Action::select_all:
      edit(state, WEBKIT_EDITING_COMMAND_SELECT_ALL, "selection.select-all");
      return;
    case Action::toggle_full_screen:
      if (window == nullptr) return;
      if (gtk_window_is_fullscreen(window)) {
        gtk_window_unfullscreen(window);
      } else {
        gtk_window_fullscreen(window);
      }
      return;
    case Action::minimize:
      if (window != nullptr) gtk_window_minimize(window);
      return;
    case Action::zoom:
      // Zoom is the desktop's maximise, toggled.
      if (window == nullptr) return;
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
      return;
    case Action::services:
    case Action::hide:
    case Action::hide_others:
      return;  // macOS only; never part of this menu
  }
}

struct ActionBinding {
  Action action;
  MenuState* state;
};

void on_activate(GSimpleAction*, GVariant*, gpointer data) {
  auto* binding = static_cast<ActionBinding*>(data);
  perform(binding->action, *binding->state);
}

bool is_editing(Action action) {
  switch (action) {
    case Action::undo:
    case Action::redo:
    case Action::cut:
    case Action::copy:
    case Action::paste:
    case Action::select_all:
      return true;
    default:
      return false;
  }
}

void add_action(GtkApplication* application, MenuState* state, const menu::Entry& entry) {
  const std::string name(menu::action_name(entry.action));
  if (g_action_map_lookup_action(G_ACTION_MAP(application), name.c_str()) != nullptr) {
    return;  // Close Window is in two submenus, one action
  }
  g_autoptr(GSimpleAction) action = g_simple_action_new(name.c_str(), nullptr);
  g_signal_connect_data(
      action, "activate", G_CALLBACK(on_activate), new ActionBinding{entry.action, state},
      [](gpointer data, GClosure*) { delete static_cast<ActionBinding*>(data); }, GConnectFlags{});
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));

  // The editing keys reach the focused widget first, as they do in a web view
  // on macOS: a page's editor that handles Ctrl+Z or Ctrl+A itself must see
  // the key, and WebKit performs the standard action when the page does not.
  // The menu still shows them, and its entries act through the actions.
  if (entry.accelerator && !is_editing(entry.action)) {
    const std::string detailed = "app." + name;
    const char* accels[] = {entry.accelerator->c_str(), nullptr};
    gtk_application_set_accels_for_action(application, detailed.c_str(), accels);
  }
}

// Separators become section boundaries, which GTK draws as separators.
GMenu* submenu_model(const menu::Submenu& submenu) {
  g_autoptr(GMenu) model = g_menu_new();
  auto item = submenu.items.begin();
  const auto end = submenu.items.end();
  while (item != end) {
    g_autoptr(GMenu) section = g_menu_new();
    for (; item != end && !std::holds_alternative<menu::Separator>(*item); ++item) {
      const auto& entry = std::get<menu::Entry>(*item);
      const std::string label = menu::escape_underscores(entry.title);
      const std::string detailed = "app." + std::string(menu::action_name(entry.action));
      g_autoptr(GMenuItem) menu_item = g_menu_item_new(label.c_str(), detailed.c_str());
      if (entry.accelerator) {
        g_menu_item_set_attribute(menu_item, "accel", "s", entry.accelerator->c_str());
      }
      g_menu_append_item(section, menu_item);
    }
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
      g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
    }
    if (item != end) ++item;  // the separator that ended the section
  }
  return g_steal_pointer(&model);
}

}  // namespace

void install_app_menu(GtkApplication* application, const config::Configuration& configuration) {
  const std::string& name = configuration.package.name;
  auto* state = new MenuState{application, menu::about_content(configuration.package),
                              configuration.default_window_icon};
  g_object_set_data_full(G_OBJECT(application), "vel-menu-state", state,
                         [](gpointer data) { delete static_cast<MenuState*>(data); });

  g_autoptr(GMenu) bar = g_menu_new();
  for (const auto& submenu : menu::default_menu(name, menu::Flavour::linux_desktop)) {
    for (const auto& item : submenu.items) {
      if (const auto* entry = std::get_if<menu::Entry>(&item))
        add_action(application, state, *entry);
    }
    g_autoptr(GMenu) model = submenu_model(submenu);
    const std::string title = menu::escape_underscores(submenu.title);
    g_menu_append_submenu(bar, title.c_str(), G_MENU_MODEL(model));
  }
  // GTK takes a menubar only from a registered application, which it is
  // once it starts up.
  g_signal_connect_data(
      application, "startup", G_CALLBACK(+[](GApplication* started, gpointer model) {
        gtk_application_set_menubar(GTK_APPLICATION(started), G_MENU_MODEL(model));
      }),
      g_steal_pointer(&bar), [](gpointer model, GClosure*) { g_object_unref(model); },
      G_CONNECT_AFTER);
}

GtkWidget* create_menubar(GtkApplication* application, WebKitWebView* web_view) {
  GMenuModel* model = gtk_application_get_menubar(application);
  if (model == nullptr) return nullptr;
  GtkWidget* bar = gtk_popover_menu_bar_new_from_model(model);
  return_focus_from_menubar(bar, GTK_WIDGET(web_view));
  return bar;
}

}  // namespace shell::gtk
