// access_parts.h - what both hosts share of a file's access as the store writes it
#pragma once

#include <cstdio>
#include <string>

// "<four octal digits>:<owner>:<group>", -1 for an owner or group not known; 0 with Reason
// when Access is not that.
inline int ParseHostAccess(const std::string &Access, unsigned &Mode, long long &Owner,
                           long long &Group, std::string &Reason) {
  char End = 0;
  if (std::sscanf(Access.c_str(), "%o:%lld:%lld%c", &Mode, &Owner, &Group, &End) == 3 &&
      Mode <= 07777)
    return 1;
  Reason = "\"" + Access + "\" is not a file's access";
  return 0;
}
