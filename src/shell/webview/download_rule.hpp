// Nothing a page does is saved to disk: a navigation the web view would
// turn into a download is cancelled, and so is a response that the web view
// cannot show or that asks to be saved. The page that was there stays.
#pragma once

#include <string_view>

namespace shell {

enum class LoadDecision { allow, cancel };

// A navigation action that the web view marks as a download (<a download>).
LoadDecision navigation_action_decision(bool marked_as_download);

// A response: `can_show` is the web view's own verdict on its MIME type;
// `content_disposition` the raw header value, empty when absent.
LoadDecision response_decision(bool can_show, std::string_view content_disposition);

// Whether a Content-Disposition value's type is "attachment" (any case,
// blanks around it allowed), as RFC 6266 reads it.
bool is_attachment(std::string_view content_disposition);

}  // namespace shell
