# What each of the two programs carries on its host: on Windows the application manifest
# (UTF-8 as the ANSI code page, long paths), the version information and the icon, compiled by
# windres from host/win32/program.rc.

# The icon is drawn by windows/icon.cpp, a program for the machine that builds: in a cross
# build it is compiled with that machine's own compiler.
if(WIN32)
  set(VELMORA_ICON ${PROJECT_BINARY_DIR}/windows/velmora.ico)
  set(icon_source ${PROJECT_SOURCE_DIR}/windows/icon.cpp)
  set(icon_tool)
  if(CMAKE_CROSSCOMPILING)
    find_program(VELMORA_HOST_CXX NAMES c++ g++ clang++)
    if(VELMORA_HOST_CXX)
      set(icon_tool ${PROJECT_BINARY_DIR}/windows/icon-tool)
      add_custom_command(OUTPUT ${icon_tool}
        COMMAND ${VELMORA_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR} -o ${icon_tool} ${icon_source}
        DEPENDS ${icon_source} ${PROJECT_SOURCE_DIR}/host/bytes.h
        COMMENT "The icon's drawing program, for this machine")
    else()
      message(STATUS "no C++ compiler for this machine: the Windows programs get no icon")
    endif()
  else()
    add_executable(velmora_icon_tool ${icon_source})
    target_include_directories(velmora_icon_tool PRIVATE ${PROJECT_SOURCE_DIR})
    set(icon_tool $<TARGET_FILE:velmora_icon_tool>)
  endif()
  if(icon_tool)
    add_custom_command(OUTPUT ${VELMORA_ICON}
      COMMAND ${icon_tool} ${VELMORA_ICON}
      DEPENDS ${icon_tool}
      COMMENT "The programs' icon")
    add_custom_target(velmora_icon DEPENDS ${VELMORA_ICON})
  else()
    unset(VELMORA_ICON)
  endif()
endif()

function(velmora_program name)
  if(NOT WIN32)
    return()
  endif()
  if(name STREQUAL "velmora")
    set(VELMORA_RC_DESCRIPTION "Installs Quillon car sets into the DOS racing game GP2")
  else()
    set(VELMORA_RC_DESCRIPTION "Writes artwork into GP2 JAM files and reads it out again")
  endif()
  set(VELMORA_RC_NAME ${name})
  set(VELMORA_RC_ICON_LINE)
  if(VELMORA_ICON)
    set(VELMORA_RC_ICON_LINE "#define VELMORA_RC_ICON \"${VELMORA_ICON}\"")
    add_dependencies(${name} velmora_icon)
  endif()
  set(generated ${PROJECT_BINARY_DIR}/generated/resources/${name})
  configure_file(${PROJECT_SOURCE_DIR}/host/win32/program_resources.h.in
    ${generated}/program_resources.h @ONLY)
  set(rc ${PROJECT_SOURCE_DIR}/host/win32/program.rc)
  target_sources(${name} PRIVATE ${rc})
  target_include_directories(${name} PRIVATE ${generated})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
    ${PROJECT_SOURCE_DIR}/host/win32/program.manifest ${generated}/program_resources.h ${VELMORA_ICON})
endfunction()
