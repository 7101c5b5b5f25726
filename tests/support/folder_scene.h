// folder_scene.h - test support for the folders resolved once: a game folder and, beside it, a
// folder of the same layout that no path below the game folder may reach
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/folder.h"
#include "support/run.h"

inline std::vector<uint8_t> TextBytes(const std::string &Text) {
  return std::vector<uint8_t>(Text.begin(), Text.end());
}

// GP2/GP2.EXE ("exe") and GP2/GAMEJAMS/WILLIAMS.JAM ("jam"), the same under OUTSIDE/, and Game,
// the handle of GP2. A write led outside would land on a file of OUTSIDE, which Outside() shows.
struct FolderScene {
  ScratchDir Dir;
  HostFolder Game;
  FolderScene() {
    for (const char *Root : {"GP2", "OUTSIDE"}) {
      std::filesystem::create_directories(FsPath(Dir / Root) / "GAMEJAMS");
      WriteWholeFile(In(std::string(Root) + "/GP2.EXE"), TextBytes("exe"));
      WriteWholeFile(In(std::string(Root) + "/GAMEJAMS/WILLIAMS.JAM"), TextBytes("jam"));
    }
    const HostError Error = HostOpenFolder(Dir / "GP2", Game);
    EXPECT_FALSE(Error) << Error.Why;
  }
  // The path of Relative ("/" between its parts) under the scratch folder.
  std::string In(const std::string &Relative) const { return Dir / NativePath(Relative); }
  std::vector<std::string> Names(const std::string &Relative = "GP2") const {
    return ListDir(In(Relative));
  }
  std::map<std::string, std::vector<uint8_t>> Outside() const {
    return TreeContents(In("OUTSIDE"));
  }
};
