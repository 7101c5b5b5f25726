// wide.h - the Windows host's text at the system's edge: UTF-8 inside, UTF-16 for the W calls
#pragma once

#include <string>

// Every path and argument is UTF-8 inside the program, whatever the ANSI code page; the system
// gets them through its W functions. Bytes that are not UTF-8 become U+FFFD, and a lone
// surrogate from the system becomes U+FFFD too.
std::wstring HostUtf16(const std::string &Text);
std::string HostUtf8(const std::wstring &Text);

// Path's full form for the system: made absolute from the working directory and, when it
// nears MAX_PATH, given the "\\?\" prefix (on a share "\\?\UNC\"), so that it opens however
// deep it lies. Empty when the system cannot make it full.
std::wstring HostFullSystemPath(const std::string &Path);
// Path for a W function: as given while its full form is well within MAX_PATH (the system then
// reads it as it always has), otherwise HostFullSystemPath.
std::wstring HostSystemPath(const std::string &Path);

// What, then ": " and the system's own words for the Win32 error code Error (its number when
// it has none).
std::string LastErrorReason(const char *What, unsigned long Error);

// The errno value the Windows host gives a name the system refuses (ERROR_INVALID_NAME, a '<' or
// a '?' in it), which the C runtime has no value for: HostErrnoReason says "Invalid name", as
// LastErrorReason does, so that every command words it the same.
constexpr int HostErrnoInvalidName = 0x7A00;
// The errno value that stands for the Win32 error code Error, for the calls that report through
// errno: one table for all of them.
int HostErrnoOf(unsigned long Error);
