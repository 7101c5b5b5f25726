# Header-only libraries: nlohmann-json, toml++, three stb headers (stb_image for the picture
# import) and xxhash.h (the store's hash: the Windows build takes it as headers only). Only
# their own folders are staged under the build tree and put on the include path, for the
# native build and the Windows cross-build alike, so the host's include folder never reaches
# the cross compiler.
set(VELMORA_HEADERS_FROM /usr/include CACHE PATH
    "Where the Debian packages nlohmann-json3-dev, libtomlplusplus-dev, libstb-dev and libxxhash-dev put their headers")
set(VELMORA_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/staged-include)
foreach(header nlohmann/json.hpp toml++/toml.h stb/stb_image.h stb/stb_image_write.h
       stb/stb_easy_font.h xxhash.h)
  if(NOT EXISTS ${VELMORA_HEADERS_FROM}/${header})
    message(FATAL_ERROR "${VELMORA_HEADERS_FROM}/${header} is missing: install nlohmann-json3-dev, "
                        "libtomlplusplus-dev, libstb-dev and libxxhash-dev (or set VELMORA_HEADERS_FROM)")
  endif()
endforeach()
file(COPY ${VELMORA_HEADERS_FROM}/nlohmann ${VELMORA_HEADERS_FROM}/toml++
     DESTINATION ${VELMORA_STAGED_INCLUDE})
file(COPY ${VELMORA_HEADERS_FROM}/stb/stb_image.h ${VELMORA_HEADERS_FROM}/stb/stb_image_write.h
     ${VELMORA_HEADERS_FROM}/stb/stb_easy_font.h DESTINATION ${VELMORA_STAGED_INCLUDE}/stb)
file(COPY ${VELMORA_HEADERS_FROM}/xxhash.h DESTINATION ${VELMORA_STAGED_INCLUDE})

add_library(velmora_third_party INTERFACE)
target_include_directories(velmora_third_party SYSTEM INTERFACE ${VELMORA_STAGED_INCLUDE})
# toml++ as headers only: Debian's shared build of it does not exist for Windows.
target_compile_definitions(velmora_third_party INTERFACE TOML_HEADER_ONLY=1 TOML_EXCEPTIONS=0)

# libdeflate compresses the sheet's PNG about five times faster than stb's own deflate, and
# smaller. It is a compiled library, so the Windows build (header-only libraries only) keeps
# stb's; so does a build without it. Linked statically: the programs need no more packages.
if(NOT WIN32)
  find_path(VELMORA_LIBDEFLATE_INCLUDE libdeflate.h)
  find_library(VELMORA_LIBDEFLATE NAMES libdeflate.a deflate)
  if(VELMORA_LIBDEFLATE_INCLUDE AND VELMORA_LIBDEFLATE)
    target_compile_definitions(velmora_third_party INTERFACE VELMORA_LIBDEFLATE=1)
    target_link_libraries(velmora_third_party INTERFACE ${VELMORA_LIBDEFLATE})
  else()
    message(STATUS "libdeflate-dev not found: the sheet's PNG is compressed by stb's own deflate")
  endif()
endif()
