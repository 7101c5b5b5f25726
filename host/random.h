// random.h - unpredictable bytes from the system, for secrets such as an access token
#pragma once

#include <cstddef>

// Fills Buffer with Count bytes from the system's cryptographic source; 1 when all were filled.
int HostRandomBytes(void *Buffer, size_t Count);
