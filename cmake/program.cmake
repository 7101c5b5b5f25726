# What each of the two programs carries on its host: on Windows the application manifest
# (UTF-8 as the ANSI code page, long paths), compiled by windres.
function(velmora_program name)
  if(WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/host/win32/program.rc)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/host/win32/program.rc APPEND PROPERTY
      OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/host/win32/program.manifest)
  endif()
endfunction()
