// server.h - the Studio's HTTP server on the loopback addresses
#pragma once

#include <memory>
#include <string>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "studio/api.h"
#include "studio/state.h"

// The parts of a request read off the wire that the Studio looks at: every Cookie header, and
// the first of each other.
StudioRequest
StudioRequestOf(const boost::beast::http::request<boost::beast::http::string_body> &R);

// The most connections served at once: for one more, the one idle longest is closed.
inline constexpr size_t StudioMostConnections = 256;
// The threads requests are answered on, beside the one for the sockets.
inline constexpr int StudioRequestThreads = 4;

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
