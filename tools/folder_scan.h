// The inputs of a run: the files named on the command line and, with -r,
// the audio files found in the folders named.
#pragma once

#include <string>
#include <vector>

namespace scan {

struct Input {
    std::string path;
    std::string error;  // non-empty: the input cannot be scanned (an unreadable folder)
};

// The arguments in order; with `recursive`, each folder is replaced by the
// audio files below it, sorted by path. A folder without audio files, or
// one that cannot be read, is an input with an error.
std::vector<Input> expandInputs(const std::vector<std::string>& arguments, bool recursive);

// True for a file name whose extension is one of the formats libsndfile
// reads (asked of libsndfile itself), plus their common other spellings.
// Header-less raw files are not audio files by name.
bool isAudioFileName(const std::string& name);

}  // namespace scan
