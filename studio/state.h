// state.h - what one running Studio holds: its folders, its token, and the jobs under way
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// How the Studio was started.
struct StudioConfig {
  std::vector<std::string> Folders; // where car sets and installations are looked for
  int Port = 0;                     // 0: any free port
  int RequestSeconds = 15;          // the longest a request may take to arrive whole
  std::string Open;                 // a car set the page opens first, resolved; "" for none
  // Folders looked at besides Folders, kept when they exist (a Studio started alone looks in
  // the usual places of a GP2 installation); the library answer says which were there.
  std::vector<std::string> Usual;
};

// What a job told so far, one event each: a line of its messages, a line of the dry run's
// report, or a game file done with.
struct StudioJobEntry {
  enum EntryKind { Message, Report, File } Kind = Message;
  std::string Text;    // the line without its end, or the file as the messages name it
  std::string Outcome; // a File's: "patched", "not patched" or "would patch"
};

// One install or restore: the lines it reported so far, then its end.
struct StudioJob {
  int Id = 0;
  std::string Kind; // "install", "dry-run", "restore", "restore-original"
  std::string Game; // its game directory, as resolved
  std::mutex Lock;  // guards what follows
  std::vector<StudioJobEntry> Entries;
  int Done = 0;
  int Status = -1;
  // Told of every new entry and of the end, under Lock: each must only hand the news on.
  std::map<int, std::function<void()>> Watchers;
  int NextWatcher = 1;
};

struct StudioJobThreads; // the threads the jobs run on, made at the first job
struct StudioWorkshop;   // the private folder and the pictures out in the paint program

// The state of one Studio, owned by its front end and handed to every request.
struct StudioState {
  StudioConfig Config;
  mutable std::mutex RootsLock;                // guards Roots, which the page may add to
  std::vector<std::string> Roots;              // the folders resolved, links followed
  std::string Token;                           // 32 hex digits: 128 bits
  int Port = 0;                                // the port listened on
  std::mutex Lock;                             // guards what follows
  std::deque<std::shared_ptr<StudioJob>> Jobs; // the newest last, finished ones pruned
  int NextJob = 1;
  std::set<std::string> BusyGames; // one install or restore per game directory at a time
  int Stopping = 0;                // no new job once set
  std::unique_ptr<StudioJobThreads> Threads;
  std::shared_ptr<StudioWorkshop> Workshop; // made at first use, its folder removed with it
  StudioState();
  ~StudioState(); // waits for the jobs under way
  StudioState(const StudioState &) = delete;
  StudioState &operator=(const StudioState &) = delete;
};

// The jobs kept: the oldest finished ones beyond this are forgotten.
inline constexpr size_t StudioKeptJobs = 64;
// The threads jobs run on: jobs on more games than this at once wait for one to end.
inline constexpr int StudioJobThreadCount = 4;

// The folders as they are now.
std::vector<std::string> StudioRootsOf(const StudioState &State);

// Fills Roots and Token for Config; 0 with Error when a folder cannot be used or no random
// token can be made.
int StudioPrepare(const StudioConfig &Config, StudioState &State, std::string &Error);

// Waits for every job under way to reach its end; no new one starts afterwards.
void StudioFinishJobs(StudioState &State);
