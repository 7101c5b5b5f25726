// random.cpp - the system's preferred random source on Windows
#include "host/random.h"

#include <climits>
#include <windows.h>

#include <bcrypt.h>

// Returns 1 once Buffer is filled, else 0; a Count beyond ULONG_MAX is refused because the cast
// would cut it short.
int HostRandomBytes(void *Buffer, size_t Count) {
  if (Count > ULONG_MAX) return 0;
  return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, static_cast<PUCHAR>(Buffer),
                                        static_cast<ULONG>(Count),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}
