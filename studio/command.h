// command.h - velmora --studio [<folder>...] [--port N] [--no-browser]
#pragma once

// Serves the Studio on this machine until an interrupt; the exit status, 0 after a clean end.
int CommandStudio(int argc, char **argv);
