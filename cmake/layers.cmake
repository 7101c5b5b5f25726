# One static library per folder. Each also gets a small program that links the whole library
# with only the libraries it declares, so a call into a layer above it fails to link.
function(velmora_layer name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  add_executable(${name}_layer_check ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${name}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  add_dependencies(velmora_layers ${name}_layer_check)
  velmora_layer_folder(${name})
endfunction()

# Each layer's folder, for the include check below.
function(velmora_layer_folder name)
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYERS ${name})
  set_property(GLOBAL PROPERTY VELMORA_LAYER_FOLDER_${name} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# The layers a layer reaches through the libraries it declares, itself included.
function(velmora_layers_below name out)
  get_property(layers GLOBAL PROPERTY VELMORA_LAYERS)
  set(found ${name})
  set(queue ${name})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link ${links})
      if(link IN_LIST layers AND NOT link IN_LIST found)
        list(APPEND found ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes, for each layer's folder, the folders its sources may include from, and adds the tests
# that check every include against it: a call into a layer above fails to link, and a header
# taken from one (an inline table, a constexpr) fails this check.
function(velmora_check_layer_includes)
  get_property(layers GLOBAL PROPERTY VELMORA_LAYERS)
  set(map "")
  foreach(layer ${layers})
    get_property(folder GLOBAL PROPERTY VELMORA_LAYER_FOLDER_${layer})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    velmora_layers_below(${layer} below)
    set(allowed "")
    foreach(other ${below})
      get_property(other_folder GLOBAL PROPERTY VELMORA_LAYER_FOLDER_${other})
      file(RELATIVE_PATH other_folder ${PROJECT_SOURCE_DIR} ${other_folder})
      list(APPEND allowed ${other_folder})
    endforeach()
    list(JOIN allowed " " allowed)
    string(APPEND map "${folder}: ${allowed}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${map}")
  if(BUILD_TESTING)
    add_test(NAME Layout.IncludesGoOnlyDownward
      COMMAND ${CMAKE_COMMAND} -DMAP=${PROJECT_BINARY_DIR}/layers.txt
              -DSOURCE=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
    # The check itself, on an include planted where it may not stand.
    add_test(NAME Layout.AnUpwardIncludeFailsTheCheck
      COMMAND ${CMAKE_COMMAND} -DMAP=${PROJECT_BINARY_DIR}/layers.txt
              -DSOURCE=${PROJECT_SOURCE_DIR} -DPLANT=host/planted.cpp:game/patch.h
              -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
    set_tests_properties(Layout.AnUpwardIncludeFailsTheCheck PROPERTIES
      PASS_REGULAR_EXPRESSION "host/planted.cpp includes game/patch.h")
  endif()
endfunction()
