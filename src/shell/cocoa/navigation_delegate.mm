#include "shell/cocoa/navigation_delegate.hpp"

#include "shell/cocoa/ns_text.hpp"
#include "shell/initiator.hpp"
#include "shell/webview/download_rule.hpp"
#include "shell/webview/navigation_admission.hpp"

namespace {

// WebKit's sources date the download API to macOS 11.3, the SDK's headers
// to 12.0: on the releases between, what one promises the other may lack.
// So nothing here names that API's types or calls it directly (which an
// availability check would tie to one of the two dates): each message is
// sent only to an object that answers it.
bool marked_as_download(WKNavigationAction* action) {
  if (![action respondsToSelector:@selector(shouldPerformDownload)]) return false;
  id marked = [action valueForKey:@"shouldPerformDownload"];
  return [marked isKindOfClass:[NSNumber class]] && [static_cast<NSNumber*>(marked) boolValue];
}

// `download` is a WKDownload.
void cancel_download(id download) {
  if ([download respondsToSelector:@selector(cancel:)]) {
    [download performSelector:@selector(cancel:) withObject:nil];
  }
}

std::string content_disposition(NSURLResponse* response) {
  if (![response isKindOfClass:[NSHTTPURLResponse class]]) return {};
  NSDictionary* fields = [static_cast<NSHTTPURLResponse*>(response) allHeaderFields];
  // Header names are case-insensitive; the dictionary's keys are not.
  for (id name in fields) {
    if ([name isKindOfClass:[NSString class]] &&
        [static_cast<NSString*>(name) caseInsensitiveCompare:@"Content-Disposition"] ==
            NSOrderedSame) {
      id value = fields[name];
      return [value isKindOfClass:[NSString class]] ? shell::cocoa::std_text(value) : std::string();
    }
  }
  return {};
}

}  // namespace

@implementation VelNavigationDelegate {
  shell::NavigationHandler _handler;
  std::shared_ptr<shell::DocumentSession> _session;
}

- (instancetype)initWithHandler:(shell::NavigationHandler)handler
                        session:(std::shared_ptr<shell::DocumentSession>)session {
  if ((self = [super init])) {
    _handler = std::move(handler);
    _session = std::move(session);
  }
  return self;
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  (void)webView;
  // A download never reaches the application's handler: it is refused here.
  if (shell::navigation_action_decision(marked_as_download(navigationAction)) ==
      shell::LoadDecision::cancel) {
    decisionHandler(WKNavigationActionPolicyCancel);
    return;
  }
  const std::string address = shell::cocoa::std_text(navigationAction.request.URL.absoluteString);
  // WKNavigationAction tells no user gesture in its public interface; none is
  // needed here, since `open` brings the opened program forward itself.
  decisionHandler(shell::admit_navigation(address.c_str(), _handler, shell::Initiator::page)
                      ? WKNavigationActionPolicyAllow
                      : WKNavigationActionPolicyCancel);
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
  (void)webView;
  const auto decision = shell::response_decision(navigationResponse.canShowMIMEType,
                                                 content_disposition(navigationResponse.response));
  decisionHandler(decision == shell::LoadDecision::allow ? WKNavigationResponsePolicyAllow
                                                         : WKNavigationResponsePolicyCancel);
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
  (void)navigation;
  // Reported for the main frame only: a new document, whose calls start
  // afresh.
  _session->committed(shell::cocoa::std_text(webView.URL.absoluteString));
}

- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(id)download {
  (void)webView;
  (void)navigationAction;
  cancel_download(download);
}

- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(id)download {
  (void)webView;
  (void)navigationResponse;
  cancel_download(download);
}

@end
