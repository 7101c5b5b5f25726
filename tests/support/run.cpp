// run.cpp - test support: whole files and directory listings, the same on every host
#include "support/run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/path.h"

std::string ScratchDir::operator/(const std::string &Name) const {
  return HostJoinPath(Path, Name);
}

std::vector<uint8_t> ReadWholeFile(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary | std::ios::ate);
  if (!In) return {};
  std::vector<uint8_t> Bytes(static_cast<size_t>(In.tellg()));
  In.seekg(0);
  In.read(reinterpret_cast<char *>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  Bytes.resize(static_cast<size_t>(In.gcount()));
  return Bytes;
}

void WriteWholeFile(const std::string &Path, const std::vector<uint8_t> &Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char *>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

std::vector<std::string> ListDir(const std::string &Path) {
  std::vector<std::string> Names;
  std::error_code Ignored;
  for (const auto &Entry : std::filesystem::directory_iterator(Path, Ignored))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}
