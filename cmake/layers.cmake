# One static library per folder. Each also gets a small program that links the whole library
# with only the libraries it declares, so a call into a layer above it fails to link.
function(velmora_layer name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  add_executable(${name}_layer_check ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${name}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  add_dependencies(velmora_layers ${name}_layer_check)
endfunction()
