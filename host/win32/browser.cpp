// browser.cpp - the default browser on Windows, through the shell
#include "host/browser.h"

#include "host/opener.h"

int HostOpenBrowser(const std::string &Url) {
  // The shell opens an address in the default browser as it opens a file in its program.
  return HostOpenWith(Url, "");
}
