# Header-only libraries: nlohmann-json, toml++ and three stb headers (stb_image for the picture
# import). Only
# their own folders are staged under the build tree and put on the include path, for the
# native build and the Windows cross-build alike, so the host's include folder never reaches
# the cross compiler.
set(VELMORA_HEADERS_FROM /usr/include CACHE PATH
    "Where the Debian packages nlohmann-json3-dev, libtomlplusplus-dev and libstb-dev put their headers")
set(VELMORA_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/staged-include)
foreach(header nlohmann/json.hpp toml++/toml.h stb/stb_image.h stb/stb_image_write.h
       stb/stb_easy_font.h)
  if(NOT EXISTS ${VELMORA_HEADERS_FROM}/${header})
    message(FATAL_ERROR "${VELMORA_HEADERS_FROM}/${header} is missing: install nlohmann-json3-dev, "
                        "libtomlplusplus-dev and libstb-dev (or set VELMORA_HEADERS_FROM)")
  endif()
endforeach()
file(COPY ${VELMORA_HEADERS_FROM}/nlohmann ${VELMORA_HEADERS_FROM}/toml++
     DESTINATION ${VELMORA_STAGED_INCLUDE})
file(COPY ${VELMORA_HEADERS_FROM}/stb/stb_image.h ${VELMORA_HEADERS_FROM}/stb/stb_image_write.h
     ${VELMORA_HEADERS_FROM}/stb/stb_easy_font.h DESTINATION ${VELMORA_STAGED_INCLUDE}/stb)

add_library(velmora_third_party INTERFACE)
target_include_directories(velmora_third_party SYSTEM INTERFACE ${VELMORA_STAGED_INCLUDE})
# toml++ as headers only: Debian's shared build of it does not exist for Windows.
target_compile_definitions(velmora_third_party INTERFACE TOML_HEADER_ONLY=1 TOML_EXCEPTIONS=0)
