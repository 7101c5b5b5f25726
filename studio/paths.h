// paths.h - the only files a request may reach: those under the folders named at start
#pragma once

#include <string>

#include "host/error.h"
#include "studio/routes.h"

struct StudioState;

// Resolves Given for a parameter of Kind once: the refusal, typed, when it does not lie where
// Kind says or is not what Kind needs (NotFound, Outside, Link, NotRegular, Refused).
HostError StudioResolve(const StudioState &State, StudioPlaceKind Kind, const std::string &Given,
                        StudioPlace &Place);

// 1 when Resolved (as HostResolvePath gives it) is Root or lies under it.
int StudioUnder(const std::string &Resolved, const std::string &Root);
