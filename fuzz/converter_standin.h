// converter_standin.h - the fuzz build's converter, run in the process instead of started
#pragma once

// Of the calls from now on, every FailEvery-th ends in failure (0: none), as a converter that
// refuses a picture would.
void StandInFailEvery(int FailEvery);

#include <string>
#include <vector>

// The stand-in as the install run calls its converter: the BMP checked, 0 for success.
int StandInConvert(const std::string &Program, const std::vector<std::string> &Args,
                   std::string *Why);
