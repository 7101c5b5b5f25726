// program_win32_test.cpp - what both Windows programs carry: their application manifest
#include <gtest/gtest.h>
#include <windows.h>

#include "host/win32/wide.h"

namespace {
// The manifest the system reads when it starts Program, empty when there is none.
std::string ManifestOf(const std::string &Program) {
  const HMODULE Module = LoadLibraryExW(HostUtf16(Program).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!Module) return {};
  std::string Text;
  // Resource 1 of type RT_MANIFEST (24), the one read for an .exe.
  if (const HRSRC Found = FindResourceW(Module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
    if (const HGLOBAL Loaded = LoadResource(Module, Found))
      Text.assign(static_cast<const char *>(LockResource(Loaded)), SizeofResource(Module, Found));
  FreeLibrary(Module);
  return Text;
}

// UTF-8 as the ANSI code page covers whatever still takes narrow text (the C runtime's own
// calls); long paths lift MAX_PATH where the system allows it.
TEST(Programs, CarryTheManifestForUtf8AndLongPaths) {
  for (const char *Program : {VELMORA_BIN, GP2JAM_BIN}) {
    SCOPED_TRACE(Program);
    const std::string Manifest = ManifestOf(Program);
    EXPECT_NE(Manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << Manifest;
    EXPECT_NE(Manifest.find(">true</longPathAware>"), std::string::npos) << Manifest;
  }
}
} // namespace
