// Where the program's content lives: the `resources` folder beside the executable, as an
// absolute path. The build puts a link to the repository's resources/ there.
#pragma once

#include <cstddef>

namespace platform {

// Writes the folder's path, without a trailing "/", NUL-terminated, into text. False when the
// path cannot be found or does not fit in capacity bytes (text is then left empty).
bool getResourcesFolder(char* text, std::size_t capacity);

// Tests: use this folder instead (a relative one is taken from the working directory);
// null restores the folder beside the executable.
void setResourcesFolderForTesting(const char* path);

}  // namespace platform
