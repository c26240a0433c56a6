#pragma once
// A private scratch folder for one fuzzing process: inputs are written to
// files there because the loader reads only from files.

#include <string>
#include <vector>

namespace px::fuzz {

// The folder, made on first use under $PXFUZZ_SCRATCH, /dev/shm, $TMPDIR or
// /tmp, and removed at exit.
const std::string& ScratchDir();
// Writes bytes to a file in the scratch folder, replacing it; aborts on failure.
std::string WriteScratchFile(const std::string& name, const void* data, size_t size);
// Removes everything in the scratch folder; returns the names found there.
std::vector<std::string> ClearScratchDir();

}  // namespace px::fuzz
