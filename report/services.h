// services.h - the run's standard texts and its small services to the layers above
#pragma once

#include <cstdio>
#include <string>

#include "report/report.h"

// The usage text as one string.
std::string UsageLines();
// The banner's lines, printed after the screen is cleared.
std::string BannerLines();
// 1 when the path exists (a directory too), after giving it owner read and write permission
// unless DryRun; 0 when it does not, leaving it untouched.
int FileExists(const std::string &szFileName, int DryRun);
// "Couldn't Open <path>!"
void ErrorCouldntOpenFile(Reporter &Report, const std::string &szFile);
