// path.h - DOS-style paths on this host: a directory and a name, names without regard to case
#pragma once

#include <string>

// The directory exactly as typed, the host's separator ("/" here, "\" on Windows), then the
// name; a trailing separator typed by the user is doubled.
std::string HostJoinPath(const std::string &Directory, const std::string &Name);

// The path to use for a name that the program appends to a directory. DOS names ignore case,
// so on a host whose names keep case, when Directory/Name does not exist exactly, the entry of
// Directory whose name matches it ignoring ASCII case stands in (an installation copied from
// the CD is often all lower case). Without such an entry the plain join is returned.
std::string HostLocate(const std::string &Directory, const std::string &Name);

// HostLocate for a path that the program built with HostJoinPath: the name after its last
// separator looked up in the directory before it. Messages keep the built path.
std::string HostLocatePath(const std::string &BuiltPath);

// The path of an existing file for a path the user typed: Path itself, or, when there is
// nothing under it, the path whose every component matches Path's ignoring case; Path when
// there is none.
std::string HostFindPath(const std::string &Path);

// The name after the last directory separator (the whole path when there is none).
std::string HostBaseName(const std::string &Path);

// C in upper case as DOS folds names: only the letters a to z.
char HostUpperCase(char C);
// 1 when the two names are equal ignoring ASCII case.
int HostSameName(const std::string &A, const std::string &B);
