// What the web view asks of its window on a page's behalf: page dialogs
// are answered at once with nothing shown, file inputs get the system's
// open panel, camera and microphone get the system's own question, and no
// new window ever opens.
#pragma once

#import <WebKit/WebKit.h>

@interface VelUIDelegate : NSObject <WKUIDelegate>
@end
