// browser.h - showing an address in the user's web browser
#pragma once

#include <string>

// Asks the desktop to open Url in the default browser (xdg-open; ShellExecuteW on Windows) and
// does not wait for the browser. 1 when the request was handed over, 0 otherwise.
int HostOpenBrowser(const std::string &Url);
