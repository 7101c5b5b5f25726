// save_scene.h - test support for the Studio's Save: a Studio's state over a folder with a car
// set, no server, the Save called as its route is
#pragma once

#include <nlohmann/json.hpp>
#include <utility>

#include "studio/api.h"
#include "studio/routes.h"
#include "studio/state.h"
#include "support/look.h"
#include "support/run.h"

struct SaveScene {
  ScratchDir Dir;
  StudioState State;
  CarSetRecipe Recipe;
  explicit SaveScene(uint32_t Seed) : Recipe(NamedRecipe(Seed, 160)) {
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(Recipe));
    StudioConfig Config;
    Config.Folders = {Dir.Path};
    std::string Error;
    if (!StudioPrepare(Config, State, Error)) throw std::runtime_error(Error);
  }
  // The answer's status and its body as JSON.
  std::pair<int, nlohmann::json> Save(const nlohmann::json &Request) {
    const StudioAnswer A = StudioSave(State, Request);
    return {A.Status, nlohmann::json::parse(A.Body, nullptr, false)};
  }
  // One edit saved over OUT.GP2.
  nlohmann::json Edit() const {
    return {{"path", Dir / "SET.GP2"},
            {"out", Dir / "OUT.GP2"},
            {"overwrite", true},
            {"edits", {{"Drivers[0].Name", "Ilka Varno"}}}};
  }
};
