// convert_posix_test.cpp - ConvertBitmap on a POSIX host: a write that fails part-way
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

#include "support/convert_scene.h"

namespace {
using Scene = ConvertScene;

// Runs in a child: exports WILLIAMS under a file size limit and reports what came of it.
[[noreturn]] void ExportUnderSizeLimit(const Scene &S, rlim_t Limit) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit Small = {Limit, Limit};
  setrlimit(RLIMIT_FSIZE, &Small);
  const int Result = ConvertBitmap(0, "SET.GP2", "gp2");
  std::fprintf(stderr, "result %d, calls %d, left %d\n", Result, S.Calls(),
               static_cast<int>(S.Left().size()));
  std::_Exit(0);
}

TEST(ConvertBitmapDeathTest, AFailedWriteFailsTheBitmap) {
  // The limit makes a write fail part-way: in the head, in an early row, in the last row.
  for (rlim_t Limit : {rlim_t{600}, rlim_t{1078 + 3 * 256 + 100}, rlim_t{43062 - 1}}) {
    SCOPED_TRACE(Limit);
    Scene S;
    S.Converter();
    S.Jams();
    S.CarSet(MakeCarSetRecipe(48, 120));
    EXPECT_EXIT(ExportUnderSizeLimit(S, Limit), testing::ExitedWithCode(0),
                "^result 0, calls 0, left 3\n$");
  }
}
} // namespace
