// api.h - one request of the Studio's HTTP API and its answer, apart from the wire
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct StudioState;

// The parts of a request that the Studio looks at.
struct StudioRequest {
  std::string Method; // "GET", "POST"...
  std::string Target; // "/api/carset?path=..."
  std::string Host, Origin, Authorization, Cookie;
  std::string Body;
};

struct StudioAnswer {
  int Status = 200;
  std::string ContentType = "application/json";
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers; // beyond the usual ones
  int EventsOf = -1; // the job whose events follow as a stream of server-sent events
};

// The longest header block and request bodies taken.
inline constexpr uint32_t StudioHeaderLimit = 16 * 1024;
inline constexpr uint64_t StudioPictureLimit = 8u << 20;
inline constexpr uint64_t StudioCarSetLimit = 64u << 20;
inline constexpr uint64_t StudioJsonLimit = 1u << 20;
// The longest body taken for a request to Target.
uint64_t StudioBodyLimit(const std::string &Target);

// Answers one request. Host, token and origin are checked first: 403 for every path without
// them. Never throws.
StudioAnswer StudioHandle(StudioState &State, const StudioRequest &Request);

// The Studio's address with its token, as printed at start.
std::string StudioAddress(const StudioState &State);

// An event of a job's stream: "event: <Name>\ndata: <Json>\n\n".
std::string StudioEvent(const std::string &Name, const std::string &Json);
// The events of job Id from the From-th on, with 1 in Done once the job has ended and every
// event is in Events. 0 when there is no such job.
int StudioJobEvents(StudioState &State, int Id, size_t From, std::vector<std::string> &Events,
                    int &Done);
