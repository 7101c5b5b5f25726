// state.h - what one running Studio holds: its folders, its token, and the jobs under way
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// How the Studio was started.
struct StudioConfig {
  std::vector<std::string> Folders; // where car sets and installations are looked for
  int Port = 0;                     // 0: any free port
  std::string Program;              // velmora's own file, run for installs, restores, saves
  int RequestSeconds = 15;          // the longest a request may take to arrive whole
  std::string Open;                 // a car set the page opens first, resolved; "" for none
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
  std::thread Worker;
};

// The state of one Studio, owned by its front end and handed to every request.
struct StudioState {
  StudioConfig Config;
  std::vector<std::string> Roots; // the folders resolved, links followed
  std::string Token;              // 32 hex digits: 128 bits
  int Port = 0;                   // the port listened on
  std::mutex Lock;                // guards what follows
  std::vector<std::shared_ptr<StudioJob>> Jobs;
  std::set<std::string> BusyGames; // one install or restore per game directory at a time
  int Stopping = 0;                // no new job once set
};

// Fills Roots and Token for Config; 0 with Error when a folder cannot be used or no random
// token can be made.
int StudioPrepare(const StudioConfig &Config, StudioState &State, std::string &Error);

// Waits for every job under way to reach its end; no new one starts afterwards.
void StudioFinishJobs(StudioState &State);
