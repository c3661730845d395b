// The default application menu as AppKit menus: application (About,
// Services, Hide, Hide Others, Quit), File, Edit, View, Window (the system's
// window list) and Help (the system's search field).
#pragma once

#import <AppKit/AppKit.h>

#include "config/configuration.hpp"

// Opens the standard About panel with the package's name and version.
@interface VelAboutTarget : NSObject
- (instancetype)initWithName:(NSString*)name version:(NSString*)version;
- (void)showAbout:(id)sender;
@end

namespace shell::cocoa {

// Installs the menu on NSApp; the returned target must live as long as it.
VelAboutTarget* install_app_menu(const config::Configuration& configuration);

}  // namespace shell::cocoa
