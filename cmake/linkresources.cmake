# Run at every build: makes LINK a symbolic link to the repository's content folder SOURCE, so
# what the program saves lands in the repository. A folder left there by older builds, which
# copied the content at every build, is a build product and goes.
if(IS_SYMLINK "${LINK}")
  file(READ_SYMLINK "${LINK}" target)
  if(target STREQUAL "${SOURCE}")
    return()
  endif()
  file(REMOVE "${LINK}")
elseif(EXISTS "${LINK}")
  file(REMOVE_RECURSE "${LINK}")
endif()
file(CREATE_LINK "${SOURCE}" "${LINK}" SYMBOLIC)
