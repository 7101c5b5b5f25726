// info.h - velmora --info <Car Set> [--json]
#pragma once

#include "commands/arguments.h"

#include <nlohmann/json.hpp>

struct LookCarSet;

// What the car set holds and what an install would write, as one JSON document; its keys are
// the README's schema.
nlohmann::ordered_json CarSetInfo(const LookCarSet &Set);

// Prints that to standard output as tables, or with --json as JSON; the exit status.
int CommandInfo(const CommandArguments &Arguments);
