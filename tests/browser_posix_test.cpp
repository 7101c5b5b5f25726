// browser_posix_test.cpp - the browser opened through a private forwarding page: the address,
// which holds the Studio's token, on no command line
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "host/browser.h"
#include "support/run.h"

namespace {
// An environment variable set for a test and put back after it.
struct EnvSet {
  std::string Name;
  int Had = 0;
  std::string Old;
  EnvSet(const std::string &N, const char *Value) : Name(N) {
    if (const char *Was = std::getenv(N.c_str())) {
      Had = 1;
      Old = Was;
    }
    if (Value)
      SetEnv(N, Value);
    else
      UnsetEnv(N);
  }
  ~EnvSet() {
    if (Had)
      SetEnv(Name, Old);
    else
      UnsetEnv(Name);
  }
};

std::string Text(const std::vector<uint8_t> &Bytes) {
  return std::string(Bytes.begin(), Bytes.end());
}
} // namespace

TEST(Browser, TheAddressReachesTheBrowserThroughAPrivatePageRemovedAtTheEnd) {
  ScratchDir Bin, Runtime, Temporary;
  // A stand-in for xdg-open that writes down what it was given and the page it was given.
  const std::string Record = Bin / "record";
  const std::string Script = "#!/bin/sh\n{ printf '%s\\n' \"$#\" \"$1\"; stat -c %a \"$1\"; "
                             "cat \"$1\"; } > \"" +
                             Record + ".part\" && mv \"" + Record + ".part\" \"" + Record + "\"\n";
  WriteWholeFile(Bin / "xdg-open", std::vector<uint8_t>(Script.begin(), Script.end()));
  SetMode(Bin / "xdg-open", 0755);
  const EnvSet Path("PATH", (Bin.Path + ":" + std::getenv("PATH")).c_str());
  const EnvSet Tmp("TMPDIR", Temporary.Path.c_str());
  const std::string Url = "http://127.0.0.1:8123/?token=0123456789abcdef0123456789abcdef#open=a&b";

  struct Case {
    const char *Name;
    int RuntimeMode; // 0: XDG_RUNTIME_DIR unset
    std::string Folder;
  };
  const Case Cases[] = {
      {"a private runtime folder", 0700, Runtime.Path},
      {"a runtime folder others may enter", 0755, Temporary.Path},
      {"no runtime folder", 0, Temporary.Path},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove(FsPath(Record));
    if (C.RuntimeMode) SetMode(Runtime.Path, C.RuntimeMode);
    const EnvSet Xdg("XDG_RUNTIME_DIR", C.RuntimeMode ? Runtime.Path.c_str() : nullptr);
    std::string Page;
    {
      HostBrowserPage Opened;
      ASSERT_EQ(HostOpenBrowser(Url, Opened), 1);
      Page = Opened.Path;
      EXPECT_EQ(std::filesystem::path(Page).parent_path(), FsPath(C.Folder));
      EXPECT_EQ(ModeOf(Page) & 0777, 0600);
      // xdg-open runs apart from this process, which does not wait for it.
      for (int k = 0; k < 1000 && !std::filesystem::exists(FsPath(Record)); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const std::string Seen = Text(ReadWholeFile(Record));
      EXPECT_EQ(Seen.rfind("1\n" + Page + "\n600\n", 0), 0u) << Seen;
      EXPECT_NE(Seen.find("content=\"0;url=http://127.0.0.1:8123/"
                          "?token=0123456789abcdef0123456789abcdef#open=a&amp;b\""),
                std::string::npos)
          << Seen;
    }
    EXPECT_FALSE(std::filesystem::exists(FsPath(Page)));
  }
}
