// api.h - one request of the Studio's HTTP API and its answer, apart from the wire
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct StudioState;

// The parts of a request that the Studio looks at.
struct StudioRequest {
  std::string Method; // "GET", "POST"...
  std::string Target; // "/api/carset?path=..."
  std::string Host, Origin, Authorization;
  std::string Cookie;    // every Cookie header, joined by "; "
  std::string FetchSite; // Sec-Fetch-Site: "same-origin", "same-site", "cross-site", "none"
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
// The deepest nesting of arrays and objects a JSON body may have; deeper ones are refused before
// they are parsed.
inline constexpr int StudioJsonDepth = 64;
// The longest body the route of Target takes by Method (the route table's cap), for the wire to
// refuse a longer one before it is read; a short one for a request the route refuses anyway.
uint64_t StudioBodyCap(const std::string &Method, const std::string &Target);
// 1 when the JSON text nests no deeper than Depth, told in one pass without parsing it.
int StudioJsonWithin(const std::string &Text, int Depth);

// Answers one request: first the gate (Host, token, Origin, Sec-Fetch-Site, method, body size,
// JSON depth), 403 for every path without the token, then the route. Never throws.
StudioAnswer StudioHandle(StudioState &State, const StudioRequest &Request);

// A request as a script on this machine that holds the token sends it (the Host and the
// Authorization of State's): for callers in this process, tests and benchmarks, that go through
// the gate and the route table as the server does.
StudioRequest StudioScriptRequest(const StudioState &State, const std::string &Method,
                                  const std::string &Target, const std::string &Body = "");
// Text percent-encoded for a query's value.
std::string StudioQueryText(const std::string &Text);

// The Studio's address with its token, as printed at start.
std::string StudioAddress(const StudioState &State);

// An event of a job's stream: "event: <Name>\ndata: <Json>\n\n".
std::string StudioEvent(const std::string &Name, const std::string &Json);
// The events of job Id from the From-th on, with 1 in Done once the job has ended and every
// event is in Events. 0 when there is no such job.
int StudioJobEvents(StudioState &State, int Id, size_t From, std::vector<std::string> &Events,
                    int &Done);
// Calls Wake on the job's thread at every new event of job Id and at its end, until
// StudioUnwatchJob; Wake must only hand the news on (it runs under the job's lock). 0 when
// there is no such job, else the watch's number.
int StudioWatchJob(StudioState &State, int Id, std::function<void()> Wake);
void StudioUnwatchJob(StudioState &State, int Id, int Watch);
