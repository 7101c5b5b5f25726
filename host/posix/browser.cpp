// browser.cpp - the default browser on a POSIX desktop, through xdg-open
#include "host/browser.h"

#include "host/opener.h"

int HostOpenBrowser(const std::string &Url) {
  // xdg-open hands an address to the default browser as it hands a file to its program.
  return HostOpenWith(Url, "");
}
