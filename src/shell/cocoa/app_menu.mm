#include "shell/cocoa/app_menu.hpp"

#include <algorithm>

#include "shell/cocoa/ns_text.hpp"
#include "shell/menu/menu_key_equivalents.hpp"
#include "shell/menu/menu_model.hpp"

@implementation VelAboutTarget {
  NSString* _name;
  NSString* _version;
}

- (instancetype)initWithName:(NSString*)name version:(NSString*)version {
  if ((self = [super init])) {
    _name = name;
    _version = version;
  }
  return self;
}

// Only the name and the version: the system supplies the icon, credits and
// the rest as it does for any application.
- (void)showAbout:(id)sender {
  (void)sender;
  [NSApp orderFrontStandardAboutPanelWithOptions:@{
    NSAboutPanelOptionApplicationName : _name,
    NSAboutPanelOptionApplicationVersion : _version,
  }];
}

@end

namespace shell::cocoa {

namespace {

NSEventModifierFlags modifiers_of(const menu::KeyEquivalent& key) {
  NSEventModifierFlags flags = 0;
  if (key.command) flags |= NSEventModifierFlagCommand;
  if (key.shift) flags |= NSEventModifierFlagShift;
  if (key.option) flags |= NSEventModifierFlagOption;
  if (key.control) flags |= NSEventModifierFlagControl;
  return flags;
}

NSMenuItem* item_for(const menu::Entry& entry, VelAboutTarget* about) {
  const std::string_view selector_name = menu::standard_selector(entry.action);
  SEL action = entry.action == menu::Action::about ? @selector(showAbout:)
                                                   : NSSelectorFromString(ns_text(selector_name));
  auto key = entry.accelerator ? menu::key_equivalent(*entry.accelerator) : std::nullopt;
  NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:ns_text(entry.title)
                                                action:action
                                         keyEquivalent:key ? ns_text(key->key) : @""];
  if (key) [item setKeyEquivalentModifierMask:modifiers_of(*key)];
  if (entry.action == menu::Action::about) {
    [item setTarget:about];
  } else if (menu::targets_application(entry.action)) {
    [item setTarget:NSApp];
  }
  // Others have no target: they travel the responder chain from the key
  // window, reaching the focused page for the editing entries.
  return item;
}

}  // namespace

VelAboutTarget* install_app_menu(const config::Configuration& configuration) {
  const auto about_content = menu::about_content(configuration.package);
  VelAboutTarget* about = [[VelAboutTarget alloc] initWithName:ns_text(about_content.name)
                                                       version:ns_text(about_content.version)];
  NSMenu* bar = [[NSMenu alloc] initWithTitle:@""];
  NSMenu* windows_menu = nil;
  NSMenu* help_menu = nil;
  NSMenu* services_menu = nil;
  const auto submenus = menu::default_menu(configuration.package.name, menu::Flavour::macos);
  for (std::size_t index = 0; index < submenus.size(); ++index) {
    const auto& submenu = submenus[index];
    NSMenu* menu = [[NSMenu alloc] initWithTitle:ns_text(submenu.title)];
    for (const auto& item : submenu.items) {
      if (std::holds_alternative<menu::Separator>(item)) {
        [menu addItem:[NSMenuItem separatorItem]];
        continue;
      }
      const auto& entry = std::get<menu::Entry>(item);
      if (entry.action == menu::Action::services) {
        NSMenuItem* holder = [[NSMenuItem alloc] initWithTitle:ns_text(entry.title)
                                                        action:NULL
                                                 keyEquivalent:@""];
        services_menu = [[NSMenu alloc] initWithTitle:ns_text(entry.title)];
        [holder setSubmenu:services_menu];
        [menu addItem:holder];
        continue;
      }
      [menu addItem:item_for(entry, about)];
    }
    NSMenuItem* holder = [[NSMenuItem alloc] initWithTitle:ns_text(submenu.title)
                                                    action:NULL
                                             keyEquivalent:@""];
    [holder setSubmenu:menu];
    [bar addItem:holder];
    // Found by what they hold: the Window menu is the one with Minimize,
    // the Help menu the empty last one.
    const bool has_minimize =
        std::any_of(submenu.items.begin(), submenu.items.end(), [](const auto& i) {
          const auto* entry = std::get_if<menu::Entry>(&i);
          return entry != nullptr && entry->action == menu::Action::minimize;
        });
    if (has_minimize) windows_menu = menu;
    if (index + 1 == submenus.size() && submenu.items.empty()) help_menu = menu;
  }
  [NSApp setMainMenu:bar];
  if (services_menu != nil) [NSApp setServicesMenu:services_menu];
  if (windows_menu != nil) [NSApp setWindowsMenu:windows_menu];
  if (help_menu != nil) NSApp.helpMenu = help_menu;
  return about;
}

}  // namespace shell::cocoa
