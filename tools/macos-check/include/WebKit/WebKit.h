// The WebKit (WKWebView) interfaces the macOS backend uses, declared for
// type-checking on Linux only, from Apple's public WebKit documentation.
// Every name carries the macOS version that introduced it; delegate
// protocols list their methods as the documentation does, all optional.
// Not read on a Mac: there the SDK's WebKit is used.
#pragma once

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

// With this attribute clang can warn when code built for an older deployment target uses a name
// without an availability check. The argument is expanded before it is substituted, so
// VEL_WK(VEL_WK_DOWNLOAD) receives the number chosen below.
#define VEL_WK(version) __attribute__((availability(macos, introduced = version)))
// The download API: 11.3 in WebKit's sources, 12.0 in the SDK's headers.
// tools/check-macos.sh checks the backend under both.
#ifndef VEL_WK_DOWNLOAD
#define VEL_WK_DOWNLOAD 11.3
#endif

// From here to the matching end macro, a plain object or block pointer counts as nonnull. Only the
// ones marked nullable may be nil, and null_unspecified opts out of the check.
NS_ASSUME_NONNULL_BEGIN

@class WKWebView, WKFrameInfo, WKNavigation, WKNavigationAction, WKNavigationResponse,
    WKWebViewConfiguration, WKWindowFeatures, WKOpenPanelParameters, WKSecurityOrigin,
    WKUserContentController, WKScriptMessage, WKDownload, WKContentWorld;

VEL_WK(10.11)
@interface WKSecurityOrigin : NSObject
@property(readonly, copy) NSString* protocol;
@property(readonly, copy) NSString* host;
// An origin on its protocol's default port reports 0 here, not 443 or 80, so a comparison with a
// written-out port has to allow for that.
@property(readonly) NSInteger port;
@end

VEL_WK(10.10)
@interface WKFrameInfo : NSObject <NSCopying>
@property(readonly, getter=isMainFrame) BOOL mainFrame;
@property(readonly, copy) NSURLRequest* request;
@property(readonly) WKSecurityOrigin* securityOrigin VEL_WK(10.11);
// Weak: a frame description that is kept for later does not keep its view alive, and this can read
// as nil once the view is gone.
@property(weak, readonly) WKWebView* webView VEL_WK(10.13);
@end

typedef NS_ENUM(NSInteger, WKNavigationType) {
  // The values count up from 0. The explicit -1 on the last one matters, since without it
  // WKNavigationTypeOther would be 5.
  WKNavigationTypeLinkActivated,
  WKNavigationTypeFormSubmitted,
  WKNavigationTypeBackForward,
  WKNavigationTypeReload,
  WKNavigationTypeFormResubmitted,
  WKNavigationTypeOther = -1,
} VEL_WK(10.10);

VEL_WK(10.10)
@interface WKNavigationAction : NSObject
@property(readonly, copy) WKFrameInfo* sourceFrame;
// Nil when the navigation asks for a new window. Reading mainFrame through nil gives NO, so code
// that tells subframes from new windows has to test for nil first.
@property(nullable, readonly, copy) WKFrameInfo* targetFrame;
@property(readonly) WKNavigationType navigationType;
@property(readonly, copy) NSURLRequest* request;
@property(readonly) NSEventModifierFlags modifierFlags;
@property(readonly) NSInteger buttonNumber;
// Takes its version from the macro, so a check that suits one setting of VEL_WK_DOWNLOAD may not
// satisfy the other.
@property(readonly) BOOL shouldPerformDownload VEL_WK(VEL_WK_DOWNLOAD);
@end

VEL_WK(10.10)
@interface WKNavigationResponse : NSObject
@property(readonly, getter=isForMainFrame) BOOL forMainFrame;
@property(readonly, copy) NSURLResponse* response;
@property(readonly) BOOL canShowMIMEType;
@end

VEL_WK(10.10)
@interface WKNavigation : NSObject
@end

VEL_WK(10.10)
@interface WKWindowFeatures : NSObject
@end

VEL_WK(10.12)
@interface WKOpenPanelParameters : NSObject
@property(readonly) BOOL allowsMultipleSelection;
// Newer than the class around it, so a check for 10.12 covers allowsMultipleSelection but not this
// property.
@property(readonly) BOOL allowsDirectories VEL_WK(10.13.4);
@end

VEL_WK(VEL_WK_DOWNLOAD)
@interface WKDownload : NSObject
- (void)cancel:(void (^_Nullable)(NSData* _Nullable resumeData))completionHandler;
// In cancel: the outer _Nullable belongs to the block, so a caller may pass nil. The inner one
// belongs to the data, which is nil when the download cannot be resumed.
@end

typedef NS_ENUM(NSInteger, WKNavigationActionPolicy) {
  WKNavigationActionPolicyCancel,
  WKNavigationActionPolicyAllow,
  WKNavigationActionPolicyDownload VEL_WK(VEL_WK_DOWNLOAD),
} VEL_WK(10.10);

// Has the same shape as the action policy but is a separate type, so each decision handler takes
// only its own enumerators. Cancel is 0 in both, and Download needs a newer system than the other
// two.
typedef NS_ENUM(NSInteger, WKNavigationResponsePolicy) {
  WKNavigationResponsePolicyCancel,
  WKNavigationResponsePolicyAllow,
  WKNavigationResponsePolicyDownload VEL_WK(VEL_WK_DOWNLOAD),
} VEL_WK(10.10);

typedef NS_ENUM(NSInteger, WKMediaCaptureType) {
  WKMediaCaptureTypeCamera,
  WKMediaCaptureTypeMicrophone,
  WKMediaCaptureTypeCameraAndMicrophone,
} VEL_WK(12.0);

// Prompt is 0, so a zero-initialised decision leaves the question to the user instead of granting
// access.
typedef NS_ENUM(NSInteger, WKPermissionDecision) {
  WKPermissionDecisionPrompt,
  WKPermissionDecisionGrant,
  WKPermissionDecisionDeny,
} VEL_WK(12.0);

// Because the methods are optional, a misspelt selector in an implementation still compiles and is
// simply not called. Each policy method must call its decision handler exactly once, at once or
// later; WebKit raises an exception when a handler is released without having been called.
@protocol WKNavigationDelegate <NSObject>
@optional
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    didStartProvisionalNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didReceiveServerRedirectForProvisionalNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(null_unspecified WKNavigation*)navigation
                       withError:(NSError*)error;
- (void)webView:(WKWebView*)webView didCommitNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFinishNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didFailNavigation:(null_unspecified WKNavigation*)navigation
            withError:(NSError*)error;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView VEL_WK(10.11);
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download VEL_WK(VEL_WK_DOWNLOAD);
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download VEL_WK(VEL_WK_DOWNLOAD);
// The didBecomeDownload: methods follow a Download policy from the matching decision method and
// hand over the WKDownload that replaces the navigation.
@end

@protocol WKUIDelegate <NSObject>
@optional
- (nullable WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webViewDidClose:(WKWebView*)webView VEL_WK(10.11);
- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(nullable NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler;
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler
    VEL_WK(10.12);
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler
    VEL_WK(12.0);
// A view returned from the createWebView method must be built with the configuration passed in, or
// WebKit raises an exception; returning nil opens no window. The panel handlers must be called on
// every path, with nil standing for a cancelled text prompt or file choice.
@end

@protocol WKURLSchemeTask <NSObject>
@property(readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
// Call order matters: one response first, then data in any number of pieces, then either didFinish
// or didFailWithError:. WebKit raises an exception for a call out of order or after the end.
@end

VEL_WK(10.13)
@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
// Once stopURLSchemeTask: has been delivered, the task must not be messaged again, so work running
// in the background has to check for that before it reports back.
@end

VEL_WK(10.10)
@interface WKScriptMessage : NSObject
@property(readonly, copy) id body;
@property(nullable, readonly, weak) WKWebView* webView;
// Subframes can post to a handler as well, so a handler meant for the main frame or for one origin
// has to check this value.
@property(readonly, copy) WKFrameInfo* frameInfo;
@property(readonly, copy) NSString* name;
@property(readonly) WKContentWorld* world VEL_WK(11.0);
@end

@protocol WKScriptMessageHandler <NSObject>
@required
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
// Required, unlike the delegate methods, so the compiler warns when a handler class leaves it out.
@end

VEL_WK(11.0)
@protocol WKScriptMessageHandlerWithReply <NSObject>
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:
                     (void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler;
// The page's postMessage() returns a promise that replyHandler settles: a non-nil errorMessage
// rejects it, otherwise reply resolves it. The handler may be called after the method has
// returned.
@end

VEL_WK(11.0)
@interface WKContentWorld : NSObject
@property(class, readonly) WKContentWorld* pageWorld;
@property(class, readonly) WKContentWorld* defaultClientWorld;
+ (WKContentWorld*)worldWithName:(NSString*)name;
// Worlds have separate JavaScript globals but share the document. Asking for the same name again
// gives the same world, so scripts and handlers can meet by name.
@end

typedef NS_ENUM(NSInteger, WKUserScriptInjectionTime) {
  WKUserScriptInjectionTimeAtDocumentStart,
  WKUserScriptInjectionTimeAtDocumentEnd,
} VEL_WK(10.10);

// The properties are read-only, so changing a script means building another one. The shorter
// initialiser puts the script into the page's own world, where page code can see and alter its
// globals.
VEL_WK(10.10)
@interface WKUserScript : NSObject <NSCopying>
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly
                inContentWorld:(WKContentWorld*)contentWorld VEL_WK(11.0);
@property(readonly, copy) NSString* source;
@property(readonly) WKUserScriptInjectionTime injectionTime;
@property(readonly, getter=isForMainFrameOnly) BOOL forMainFrameOnly;
@end

VEL_WK(10.10)
@interface WKUserContentController : NSObject
@property(readonly, copy) NSArray<WKUserScript*>* userScripts;
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler
                           name:(NSString*)name;
- (void)addScriptMessageHandlerWithReply:
            (id<WKScriptMessageHandlerWithReply>)scriptMessageHandlerWithReply
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name VEL_WK(11.0);
- (void)removeScriptMessageHandlerForName:(NSString*)name;
// The controller holds its handlers strongly. A handler that in turn owns the web view forms a
// cycle until it is removed by name. Adding a second handler under a name already taken raises an
// exception.
@end

VEL_WK(10.11)
@interface WKWebsiteDataStore : NSObject
+ (WKWebsiteDataStore*)defaultDataStore;
+ (WKWebsiteDataStore*)nonPersistentDataStore;
// Tells the two stores above apart: NO means the data is kept in memory only.
@property(readonly, getter=isPersistent) BOOL persistent;
@end

VEL_WK(10.10)
@interface WKPreferences : NSObject
@property BOOL javaScriptCanOpenWindowsAutomatically;
@property(getter=isElementFullscreenEnabled) BOOL elementFullscreenEnabled VEL_WK(12.3);
@end

VEL_WK(10.10)
@interface WKWebViewConfiguration : NSObject <NSCopying>
@property(strong) WKPreferences* preferences;
@property(strong) WKUserContentController* userContentController;
@property(strong) WKWebsiteDataStore* websiteDataStore VEL_WK(10.11);
@property(nullable, copy) NSString* applicationNameForUserAgent VEL_WK(10.11);
- (void)setURLSchemeHandler:(nullable id<WKURLSchemeHandler>)urlSchemeHandler
               forURLScheme:(NSString*)urlScheme VEL_WK(10.13);
// WebKit raises an exception for a scheme it handles itself, such as https, and for a second
// handler on the same scheme. Handlers must be set before the view is created, because the view
// copies its configuration.
@end

VEL_WK(10.10)
@interface WKWebView : NSView
- (instancetype)initWithFrame:(NSRect)frame configuration:(WKWebViewConfiguration*)configuration;
// Returns a copy, so assigning a property on it does not reach the live view. The user content
// controller inside is the shared object, so scripts and handlers can still be added through it.
@property(readonly, copy) WKWebViewConfiguration* configuration;
// Both delegates are weak, so their owner must keep them alive; when one goes away its callbacks
// just stop.
@property(nullable, weak) id<WKNavigationDelegate> navigationDelegate;
@property(nullable, weak) id<WKUIDelegate> UIDelegate;
@property(nullable, readonly, copy) NSURL* URL;
@property(nullable, readonly, copy) NSString* title;
@property BOOL allowsBackForwardNavigationGestures;
@property BOOL allowsMagnification;
@property(getter=isInspectable) BOOL inspectable VEL_WK(13.3);
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:
             (void (^_Nullable)(_Nullable id result, NSError* _Nullable error))completionHandler;
// A script that evaluates to undefined gives a nil result without an error, so success in the
// completion handler has to be judged by error, not by result.
@end

NS_ASSUME_NONNULL_END
