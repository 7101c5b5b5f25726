// server.h - the Studio's HTTP server on the loopback addresses
#pragma once

#include <memory>
#include <string>

#include "studio/state.h"

struct StudioListener; // the sockets and their loop, apart from this header

// A running Studio: its state, handed to every request, and its listener. Owned by the front
// end that starts it; nothing of it lives beyond it.
struct StudioServer {
  StudioState State;
  std::unique_ptr<StudioListener> Listener;
  StudioServer();
  ~StudioServer();
};

// Prepares the state and listens on 127.0.0.1 (and ::1 where the system has it) at
// Config.Port, any free one for 0. 0 with Error when it cannot.
int StudioOpen(StudioServer &Server, const StudioConfig &Config, std::string &Error);
// Serves requests until StudioStop, or with CatchSignals until an interrupt (Ctrl-C, a
// request to end, a closed terminal); then lets every install or restore under way finish.
void StudioServe(StudioServer &Server, int CatchSignals);
// Ends StudioServe from another thread.
void StudioStop(StudioServer &Server);
