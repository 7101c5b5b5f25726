// name.cpp - names compared as DOS compares them, the same on every host
#include "host/path.h"

char HostUpperCase(char C) {
  return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}

int HostSameName(const std::string &A, const std::string &B) {
  if (A.size() != B.size()) return 0;
  for (size_t i = 0; i < A.size(); ++i)
    if (HostUpperCase(A[i]) != HostUpperCase(B[i])) return 0;
  return 1;
}
