// identify.cpp - car set identification
#include "carset/identify.h"

#include <cstdio>
#include <cstring>

#include "carset/checksum.h"
#include "host/bytes.h"
#include "host/file.h"
#include "host/path.h"

uint16_t IdentifyCarSetForm(const std::string &szFileName) {
  uint16_t CSVersion = 0;
  // Bytes past the end of a short file read as zero.
  char szHeader[8] = {};
  {
    FilePtr hFile = HostOpen(szFileName, "rb");
    if (!hFile) { // a directory, a FIFO or a device is not opened for reading
      std::fprintf(stderr, "%s - File Not Found!\n", szFileName.c_str());
      return 0;
    }
    HostReadAt(hFile.get(), 0, szHeader, 7);
    if (HostSameName(szHeader, "QUILLON")) {
      uint8_t Word[2] = {};
      HostReadAt(hFile.get(), 7, Word, 2);
      CSVersion = GetU16(Word) == 160 ? 160 : 0;
    }
  }
  if (std::strcmp(szHeader, "120") == 0) CSVersion = 120;
  if (CSVersion == 0) {
    std::fprintf(stderr,
                 "%s - Not a supported Quillon Car Set!\nVELMORA v1.60 supports car sets created "
                 "with Quillon v1.2x, v1.5x or v1.60.\n",
                 szFileName.c_str());
    return 0;
  }
  return CSVersion;
}

uint16_t CheckAndGetCarSetVersion(const std::string &szFileName) {
  const uint16_t CSVersion = IdentifyCarSetForm(szFileName);
  if (CSVersion == 0) return 0;
  if (!IsCheckSum(szFileName)) {
    std::fprintf(stderr, "%s - File is Damaged!\n", szFileName.c_str());
    return 0;
  }
  return CSVersion;
}
