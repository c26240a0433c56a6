#pragma once
// Paths of dictionary files, and the one loop through which outputs are
// written.

#include <cstddef>
#include <cstdint>
#include <string>

namespace px {

// A path with a folder of its own ('/', on Windows also '\\' or a drive
// letter) is used as given; a bare name is joined to the current directory.
std::string ResolveDictPath(const std::string& path);

// True when both paths name an existing file and it is the same file
// (following symbolic links).
bool SameExistingFile(const std::string& a, const std::string& b);

// Writes through one loop of write calls; a short write is retried until
// everything is written or an error occurs. Tests can make it fail on demand.
bool WriteAll(int fd, const void* data, size_t length);

// Test seam: when set, WriteAll fails (EIO) once this many further bytes
// would have been written. Negative disables it.
void SetWriteFaultAfterBytesForTesting(int64_t bytes);

}  // namespace px
