// info.h - velmora --info <Car Set> [--json]
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/result.h"

struct LookCarSet;

// What the car set holds and what an install would write, as one JSON document; its keys are
// the README's schema.
nlohmann::ordered_json CarSetInfo(const LookCarSet &Set);

struct InfoRequest {
  std::string CarSet;
  int Json = 0; // the document as JSON, not as tables
};

struct InfoResult {
  CommandResult Done;
  nlohmann::ordered_json Info; // the document, null when the car set was refused
};

// The document printed (Reporter::Print) as tables, or as JSON.
InfoResult Info(const InfoRequest &Request, Reporter &Report);
