# One object library per layer from every .cpp in its folder. Object libraries keep every
# static initialiser (type registrations) in the final link.
# engine/main.cpp and engine/quorvel.cpp are the composition root: they create every system of
# every layer, so they stay out of the engine layer and are built into the program.
set(QUORVEL_ROOT_SOURCES ${CMAKE_SOURCE_DIR}/engine/main.cpp ${CMAKE_SOURCE_DIR}/engine/quorvel.cpp)

function(quorvel_layer name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  list(REMOVE_ITEM srcs ${QUORVEL_ROOT_SOURCES})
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

# The concrete application Quorvel in a target (the program, or a test of it), with every layer.
function(quorvel_link_root target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/engine/quorvel.cpp)
  quorvel_link(${target} animation)
endfunction()
