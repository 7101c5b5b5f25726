// look_commands.h - the command line of the car set commands: --info, --sheet, --extract,
// --pack and --palette, each its request built from the arguments and its messages printed
#pragma once

#include "commands/arguments.h"

int CommandInfo(const CommandArguments &Arguments);
int CommandSheet(const CommandArguments &Arguments);
int CommandExtract(const CommandArguments &Arguments);
int CommandPack(const CommandArguments &Arguments);
int CommandPalette(const CommandArguments &Arguments);
