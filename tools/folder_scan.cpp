/*
 * Turns the command line's arguments into one flat list of inputs, each a path with an error text
 * where a folder gave nothing to scan. With recursion on, a folder goes through collect() to
 * walk(), which descends depth first and appends to the shared list. Files met there are picked by
 * name alone, against extensions gathered once from libsndfile; a file named directly skips that
 * test.
 */
#include "folder_scan.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "sound_file.h"

namespace scan {

namespace {

namespace fs = std::filesystem;

std::string lowered(std::string text) {
    // std::tolower is undefined for negative values other than EOF, which bytes above 127 give
    // where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const std::set<std::string>& audioExtensions() {
    static const std::set<std::string> extensions = [] {
        std::set<std::string> found = {"aif", "aifc", "wave", "ogg", "opus", "mp3", "mp2"};
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
        for (int i = 0; i < count; ++i) {
            SF_FORMAT_INFO format{};
            format.format = i;
            if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof format) != 0) continue;
            if (format.extension != nullptr) found.insert(lowered(format.extension));
        }
        found.erase("raw");
        return found;
    }();
    return extensions;
}

// Adds the audio files below `folder` (sorted, subfolders in their place) and
// an error input for each folder that cannot be read. Symbolic links to
// folders are not followed, so no loop can arise.
void walk(const fs::path& folder, std::vector<Input>& inputs, std::size_t& found) {
    std::error_code error;
    // Entries are gathered before any is used, so a folder that fails halfway adds its error alone
    // and none of its files.
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(*it);
    }
    if (error) {
        inputs.push_back(
            {folder.string(), "cannot read this folder: " + systemErrorText(error.value())});
        return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& entry : entries) {
        std::error_code typeError;
        // is_directory looks through links, hence the second test. A link to a regular file still
        // counts as a file, and an entry whose type cannot be read is dropped.
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
            walk(entry.path(), inputs, found);
        } else if (entry.is_regular_file(typeError) &&
                   isAudioFileName(entry.path().filename().string())) {
            inputs.push_back({entry.path().string(), ""});
            ++found;
        }
    }
}

void collect(const fs::path& folder, std::vector<Input>& inputs) {
    std::size_t found = 0;
    walk(folder, inputs, found);
    // An unreadable `folder` has already ended the list with its own error, and the path test
    // keeps it from getting a second one.
    if (found == 0 && (inputs.empty() || inputs.back().path != folder.string())) {
        inputs.push_back({folder.string(), "no audio files in this folder"});
    }
}

}  // namespace

bool isAudioFileName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, so ".wav" has no extension, while "take.01.WAV" gives
    // "wav".
    if (dot == std::string::npos || dot == 0) return false;
    return audioExtensions().count(lowered(name.substr(dot + 1))) != 0;
}

std::vector<Input> expandInputs(const std::vector<std::string>& arguments, bool recursive) {
    std::vector<Input> inputs;
    for (const std::string& argument : arguments) {
        std::error_code error;
        // A path that cannot be examined counts as no folder and is passed on unchanged.
        if (recursive && argument != kStandardInputName && fs::is_directory(argument, error)) {
            collect(argument, inputs);
        } else {
            inputs.push_back({argument, ""});
        }
    }
    return inputs;
}

}  // namespace scan
