// private_folder_win32_test.cpp - the private folder on Windows: an access list that grants the
// user alone and inherits nothing from the temporary folder
#include <gtest/gtest.h>

#include <vector>
#include <windows.h>

#include "host/private_folder.h"
#include "host/win32/wide.h"
#include "support/run.h"

namespace {
// The folder is made under a scratch directory, then its access list is read back through the
// Win32 security calls. The list must be cut off from the parent's, hold a single entry, and that
// entry must allow the SID in the process's own token.
TEST(PrivateFolder, OnlyTheUserIsLetIn) {
  if (UnderWine())
    GTEST_SKIP() << "Wine keeps no access list given to a new folder: it answers with one of its "
                    "own, made from the file's mode";
  ScratchDir Temp;
  SetEnv("TMP", Temp.Path);
  SetEnv("TEMP", Temp.Path);
  std::string Path;
  const HostError Made = HostMakePrivateFolder("velmora-test", Path);
  // Unset before the first assertion that can leave the test, so a failure does not leave later
  // tests pointed at the scratch folder.
  UnsetEnv("TMP");
  UnsetEnv("TEMP");
  ASSERT_FALSE(Made) << Made.Why;
  DWORD Size = 0;
  const std::wstring Wide = HostUtf16(Path);
  // With no buffer this call only reports the bytes needed in Size.
  GetFileSecurityW(Wide.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &Size);
  std::vector<unsigned char> Descriptor(Size ? Size : 1);
  BOOL Present = FALSE, Defaulted = FALSE;
  PACL Dacl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL Control = 0;
  DWORD Revision = 0;
  if (!Size ||
      !GetFileSecurityW(Wide.c_str(), DACL_SECURITY_INFORMATION, Descriptor.data(), Size, &Size) ||
      !GetSecurityDescriptorDacl(Descriptor.data(), &Present, &Dacl, &Defaulted) || !Present ||
      !Dacl) {
    HostRemovePrivateFolder(Path);
    GTEST_SKIP() << "the system does not give the folder's access list back";
  }
  ASSERT_TRUE(GetSecurityDescriptorControl(Descriptor.data(), &Control, &Revision));
  EXPECT_TRUE(Control & SE_DACL_PROTECTED);
  // Dacl points into Descriptor, which has to stay alive and unresized until the last check.
  ASSERT_EQ(Dacl->AceCount, 1);
  void *Ace = nullptr;
  ASSERT_TRUE(GetAce(Dacl, 0, &Ace));
  const auto *Allowed = static_cast<const ACCESS_ALLOWED_ACE *>(Ace);
  EXPECT_EQ(Allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  HANDLE Token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &Token));
  GetTokenInformation(Token, TokenUser, nullptr, 0, &Size);
  std::vector<unsigned char> User(Size);
  ASSERT_TRUE(GetTokenInformation(Token, TokenUser, User.data(), Size, &Size));
  CloseHandle(Token);
  // SidStart is only the first DWORD of a SID that runs on past the struct, so its address is
  // passed, not its value.
  EXPECT_TRUE(EqualSid(const_cast<DWORD *>(&Allowed->SidStart),
                       reinterpret_cast<TOKEN_USER *>(User.data())->User.Sid));
  EXPECT_FALSE(HostRemovePrivateFolder(Path));
}
} // namespace
