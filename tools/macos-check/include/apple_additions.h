// Declarations of Apple API that GNUstep's Foundation and AppKit lack, for
// type-checking the macOS backend on Linux only. Written from Apple's public
// API documentation; each carries the macOS version that introduced it, so
// -Werror=unguarded-availability catches a call that 10.13 lacks. Never
// used for a real macOS build: there the SDK's own headers are read.
#pragma once

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>
#include <objc/runtime.h>

#define VEL_MACOS(version) __attribute__((availability(macos, introduced = version)))
// Apple's spelling, API_AVAILABLE(macos(11.3)), as the backend writes it.
#ifndef API_AVAILABLE
#define VEL_API_macos(version) VEL_MACOS(version)
#define API_AVAILABLE(platform) VEL_API_##platform
#endif
#ifndef NS_SWIFT_NAME
#define NS_SWIFT_NAME(name)
#endif

NS_ASSUME_NONNULL_BEGIN

// --- AppKit ---------------------------------------------------------------

typedef NSString* NSAboutPanelOptionKey VEL_MACOS(10.13);
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationName VEL_MACOS(10.13);
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationVersion VEL_MACOS(10.13);
extern NSAboutPanelOptionKey const NSAboutPanelOptionVersion VEL_MACOS(10.13);

@interface NSApplication (VelDeclarations)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy VEL_MACOS(10.6);
@property(nullable, strong) NSMenu* helpMenu VEL_MACOS(10.6);
@property(nullable, strong) NSAppearance* appearance VEL_MACOS(10.14);
// Cooperative activation; activateIgnoringOtherApps: is deprecated in 14.
- (void)activate VEL_MACOS(14.0);
@end

enum : NSUInteger {
  NSEventModifierFlagShift VEL_MACOS(10.12) = 1UL << 17,
  NSEventModifierFlagControl VEL_MACOS(10.12) = 1UL << 18,
  NSEventModifierFlagOption VEL_MACOS(10.12) = 1UL << 19,
  NSEventModifierFlagCommand VEL_MACOS(10.12) = 1UL << 20,
};

typedef NS_ENUM(NSInteger, NSWindowTabbingMode) {
  NSWindowTabbingModeAutomatic = 0,
  NSWindowTabbingModePreferred = 1,
  NSWindowTabbingModeDisallowed = 2,
} VEL_MACOS(10.12);

typedef NS_ENUM(NSInteger, NSWindowTitleVisibility) {
  NSWindowTitleVisible = 0,
  NSWindowTitleHidden = 1,
} VEL_MACOS(10.10);

@interface NSWindow (VelDeclarations)
- (void)toggleFullScreen:(nullable id)sender VEL_MACOS(10.7);
@property NSWindowTabbingMode tabbingMode VEL_MACOS(10.12);
@property NSWindowTitleVisibility titleVisibility VEL_MACOS(10.10);
@property BOOL titlebarAppearsTransparent VEL_MACOS(10.10);
@end

// NSAppearanceCustomization, which NSWindow adopts on macOS.
@interface NSWindow (VelAppearance)
@property(readonly, strong) NSAppearance* effectiveAppearance VEL_MACOS(10.14);
@end

// GNUstep has the dragging destination methods as an informal protocol
// only; AppKit's is a formal one that NSView adopts.
@protocol NSDraggingDestination <NSObject>
@optional
- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender;
- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender;
- (void)draggingExited:(nullable id<NSDraggingInfo>)sender;
- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender;
- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender;
- (void)concludeDragOperation:(nullable id<NSDraggingInfo>)sender;
@end

typedef NSString* NSPasteboardType;
extern NSPasteboardType const NSPasteboardTypeFileURL VEL_MACOS(10.13);

// --- Foundation: the legacy user notification centre ----------------------

@interface NSUserNotificationAction : NSObject <NSCopying>
+ (instancetype)actionWithIdentifier:(nullable NSString*)identifier
                               title:(nullable NSString*)title VEL_MACOS(10.10);
@property(nullable, readonly, copy) NSString* identifier VEL_MACOS(10.10);
@property(nullable, readonly, copy) NSString* title VEL_MACOS(10.10);
@end

enum : NSInteger {
  NSUserNotificationActivationTypeAdditionalActionClicked VEL_MACOS(10.10) = 4,
};

@interface NSUserNotification (VelDeclarations)
@property(nullable, copy) NSArray<NSUserNotificationAction*>* additionalActions VEL_MACOS(10.10);
@property(nullable, readonly, copy)
    NSUserNotificationAction* additionalActivationAction VEL_MACOS(10.10);
@end

// --- Objective-C runtime (Apple's, which gcc's lacks) ----------------------

#ifdef __cplusplus
extern "C" {
#endif
IMP imp_implementationWithBlock(id block) VEL_MACOS(10.7);
#ifdef __cplusplus
}
#endif

NS_ASSUME_NONNULL_END
