// studio_scene.h - a Studio's state on a scratch folder, asked through its request handler
// without sockets, as the page asks it
#pragma once

#include <stdexcept>
#include <string>

#include "studio/api.h"
#include "studio/state.h"
#include "support/run.h"

struct StudioHandlerScene {
  ScratchDir Dir;
  StudioState State;
  StudioHandlerScene() {
    StudioConfig Config;
    Config.Folders = {Dir.Path};
    Config.Program = VELMORA_BIN;
    std::string Error;
    if (!StudioPrepare(Config, State, Error)) throw std::runtime_error(Error);
    State.Port = 1;
  }
  ~StudioHandlerScene() { StudioFinishJobs(State); }
  StudioHandlerScene(const StudioHandlerScene &) = delete;
  StudioHandlerScene &operator=(const StudioHandlerScene &) = delete;
  // A request from a script of this machine: the token as a Bearer header.
  StudioAnswer Ask(const std::string &Method, const std::string &Target,
                   const std::string &Body = "") {
    StudioRequest R;
    R.Method = Method;
    R.Target = Target;
    R.Host = "127.0.0.1:1";
    R.Authorization = "Bearer " + State.Token;
    R.Body = Body;
    return StudioHandle(State, R);
  }
};
