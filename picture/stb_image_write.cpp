// stb.cpp - the one home of the stb implementations that the commands use
#include <cstdlib>

#ifdef VELMORA_LIBDEFLATE
#include <libdeflate.h>

// The zlib stream of a PNG's rows by libdeflate at its fastest level, in a block that stb frees
// with free(); null when it cannot be made.
static unsigned char *LibdeflateZlib(const unsigned char *Data, int Length, int *OutLength, int) {
  libdeflate_compressor *Compressor = libdeflate_alloc_compressor(1);
  if (!Compressor) return nullptr;
  const size_t Bound = libdeflate_zlib_compress_bound(Compressor, static_cast<size_t>(Length));
  auto *Out = static_cast<unsigned char *>(std::malloc(Bound));
  const size_t Size =
      Out ? libdeflate_zlib_compress(Compressor, Data, static_cast<size_t>(Length), Out, Bound) : 0;
  libdeflate_free_compressor(Compressor);
  if (Size == 0) {
    std::free(Out);
    return nullptr;
  }
  *OutLength = static_cast<int>(Size);
  return Out;
}
#define STBIW_ZLIB_COMPRESS LibdeflateZlib
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
