# One object library per layer from every .cpp in its folder. Object libraries keep every
# static initialiser (type registrations) in the final link.
# engine/main.cpp is the program's entry and stays out of the layer.
function(quorvel_layer name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/engine/main\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(quorvel_${name} OBJECT ${srcs})
  target_include_directories(quorvel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(dep ${ARGN})
    target_link_libraries(quorvel_${name} PUBLIC quorvel_${dep})
  endforeach()
  set_property(GLOBAL PROPERTY QUORVEL_DEPS_${name} ${ARGN})
endfunction()

# Links a target with the objects of a layer and of every layer below it.
function(quorvel_link target layer)
  get_property(deps GLOBAL PROPERTY QUORVEL_DEPS_${layer})
  target_link_libraries(${target} PRIVATE quorvel_${layer})
  foreach(dep ${deps})
    target_link_libraries(${target} PRIVATE quorvel_${dep})
  endforeach()
endfunction()
