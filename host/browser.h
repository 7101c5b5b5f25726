// browser.h - showing an address in the user's web browser, the address never on a command line
#pragma once

#include <string>

// The file through which the browser is sent to the address: a page only this user may read,
// removed when this goes.
struct HostBrowserPage {
  std::string Path; // "" when no page was written
  HostBrowserPage() = default;
  ~HostBrowserPage();
  HostBrowserPage(const HostBrowserPage &) = delete;
  HostBrowserPage &operator=(const HostBrowserPage &) = delete;
};

// Writes a page that forwards to Url into a new file of this user's alone (mode 0600, in
// $XDG_RUNTIME_DIR where it is this user's private folder, else the temporary folder; on Windows
// the user's temporary folder) and asks the desktop to open that file in the default browser
// (xdg-open; ShellExecuteW on Windows), without waiting for it: another user who lists the
// processes sees the file's name, never the address, which may hold a secret. 1 when the
// request was handed over, 0 otherwise (Page then holds no file).
int HostOpenBrowser(const std::string &Url, HostBrowserPage &Page);

// The forwarding page's text for Url.
inline std::string HostForwardingPage(const std::string &Url) {
  std::string Attribute;
  for (const char C : Url)
    Attribute += C == '&'   ? std::string("&amp;")
                 : C == '"' ? std::string("&quot;")
                 : C == '<' ? std::string("&lt;")
                            : std::string(1, C);
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"refresh\" content=\"0;url=" +
         Attribute +
         "\">"
         "<title>VELMORA Studio</title></head>\n<body><p><a href=\"" +
         Attribute + "\">Open VELMORA Studio</a></p></body></html>\n";
}
