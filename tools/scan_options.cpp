/*
 * Turns the command line into a ScanOptions and platform lists into platform numbers, and derives
 * the names of numbered output files. Parsing works on text alone and leaves the platform list
 * unresolved, because matching it takes the names that the caller reads from the plug-in;
 * resolvePlatforms() is therefore a second step. Wrong input is reported by throwing
 * std::invalid_argument with a message that names the option, and nothing is printed here. No
 * state is kept between calls.
 */
#include "scan_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "orlavex_params.h"

namespace scan {

namespace {

// The limit is also spelled out in the message of parseJobs(), so the two have to change together.
constexpr int kMaxJobs = 256;

// Accepts the text only if the whole of it is a number: "-14" passes, while "-14x" leaves `end` on
// the 'x' and is refused. "nan" and "inf" do parse, and "1e99" overflows to infinity, so the
// finite test is needed as well. Later range checks rely on it.
float parseNumber(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) {
        throw std::invalid_argument(option + ": not a number: '" + text + "'");
    }
    return value;
}

int parseJobs(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, since `end` then already points at the terminator. A number
    // too large for long is clamped by strtol to its limit, which is still out of range, so the
    // cast below cannot lose anything.
    if (text.empty() || *end != '\0' || value < 1 || value > kMaxJobs) {
        throw std::invalid_argument("-j: expected a number of jobs from 1 to 256, got '" + text +
                                    "'");
    }
    return static_cast<int>(value);
}

}  // namespace

// One literal with static storage, so the caller has nothing to free. It is not generated from
// parseOptions(): an option or default changed there has to be changed here by hand.
const char* usageText() {
    return "Usage: orlavex-scan [OPTION]... FILE...\n"
           "Measure the loudness of audio files with the Orlavex plug-in and say what\n"
           "delivery platforms would do with them. FILE '-' is standard input.\n"
           "\n"
           "  -p, --platform LIST   judge against the platforms in LIST, comma-separated\n"
           "                        names or numbers (default Spotify); 'all' for every\n"
           "                        platform, 'list' to list them\n"
           "  -t, --target LUFS     move Target on the platforms judged\n"
           "  -c, --ceiling DBTP    move TP Ceiling on the platforms judged\n"
           "      --json            one JSON object per file and line\n"
           "      --csv             one CSV row per file, after a header row\n"
           "  -q, --quiet           print nothing but errors (use the exit status)\n"
           "      --check           exit with status 1 when a file would not be delivered\n"
           "                        as intended on a platform: over its ceiling (also\n"
           "                        after the platform's gain), off target on a platform\n"
           "                        that only measures, left quieter by one that only\n"
           "                        turns down, non-finite samples, too short or silent\n"
           "      --strict          --check, and fail every platform whose target the\n"
           "                        file is not within tolerance of\n"
           "      --album           also measure all files as one programme, in order\n"
           "  -r, --recursive       scan the audio files in folders and their subfolders\n"
           "      --plot FILE.svg   draw momentary and short-term loudness over time\n"
           "                        (several input files: FILE-1.svg, FILE-2.svg, ...)\n"
           "      --series FILE.csv write momentary, short-term and true peak every\n"
           "                        100 ms (several input files: FILE-1.csv, ...)\n"
           "  -j, --jobs N          scan N files in parallel (default 1)\n"
           "      --mono dual|left  measure mono files as dual mono (default) or on\n"
           "                        the left channel only\n"
           "      --plugin PATH     load this orlavex.so instead of the one found next\n"
           "                        to the tool or in its build tree\n"
           "  -h, --help            show this help and exit\n"
           "  -V, --version         show the version and exit\n"
           "\n"
           "Files are decoded with libsndfile (WAV, FLAC, AIFF, Ogg, ...); mono and\n"
           "stereo files can be measured.\n"
           "\n"
           "Exit status: 0 if all files were scanned (and, with --check, passed),\n"
           "1 if --check found a file that fails, 2 if a file could not be scanned,\n"
           "an output could not be written or the command line is wrong.\n";
}

// Goes through the arguments once, from left to right. Options and files may be mixed, a value
// given twice takes the later one, and what is not mentioned keeps the default from ScanOptions.
// Combinations are judged only after the loop, so the order of the options does not matter to
// them.
ScanOptions parseOptions(int argc, char** argv) {
    ScanOptions options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // "-" alone is standard input.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // An empty argument lands here too, as does everything after "--", even if it starts
            // with a dash.
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" and "-jN" forms carry the value in the argument.
        std::string name = arg;
        // Optional rather than a plain string, so that "--plot=" (a value, but empty) differs from
        // "--plot" (value in the next argument). "--target=-14" splits into "--target" and "-14",
        // and "-j4" into "-j" and "4". A short option takes no '=': "-j=4" has the value "=4",
        // which parseJobs() refuses.
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            inlineValue = arg.substr(2);
        }
        // Moves `i` past the argument it takes, so each option may call it only once. The next
        // argument is taken even if it starts with a dash, which is what lets "-t -14" work.
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= argc) throw std::invalid_argument(name + ": missing value");
            return argv[++i];
        };
        // Refuses "--json=1", and also bundled short flags: "-qr" is read as "-q" with the value
        // "r".
        auto noValue = [&] {
            if (inlineValue) throw std::invalid_argument(name + ": takes no value");
        };
        if (name == "-p" || name == "--platform") {
            options.platform = value();
        } else if (name == "-t" || name == "--target") {
            options.target = parseNumber(name, value());
        } else if (name == "-c" || name == "--ceiling") {
            options.ceiling = parseNumber(name, value());
        } else if (name == "--json") {
            noValue();
            options.json = true;
        } else if (name == "--csv") {
            noValue();
            options.csv = true;
        } else if (name == "-q" || name == "--quiet") {
            noValue();
            options.quiet = true;
        } else if (name == "--album") {
            noValue();
            options.album = true;
        } else if (name == "-r" || name == "--recursive") {
            noValue();
            options.recursive = true;
        } else if (name == "--series") {
            options.seriesPath = value();
            // An empty path is how run() recognises that no series was asked for, so letting one
            // through would drop the request silently. The same holds for --plot.
            if (options.seriesPath.empty()) {
                throw std::invalid_argument("--series: empty file name");
            }
        } else if (name == "--check") {
            noValue();
            options.check = true;
        } else if (name == "--strict") {
            noValue();
            // Strict only sharpens the verdicts; without `check` they would not reach the exit
            // status.
            options.check = true;
            options.strict = true;
        } else if (name == "--plot") {
            options.plotPath = value();
            if (options.plotPath.empty()) throw std::invalid_argument("--plot: empty file name");
        } else if (name == "-j" || name == "--jobs") {
            options.jobs = parseJobs(value());
        } else if (name == "--mono") {
            const std::string mode = value();
            if (mode == "dual") {
                options.mono = MonoMode::Dual;
            } else if (mode == "left") {
                options.mono = MonoMode::Left;
            } else {
                throw std::invalid_argument("--mono: expected 'dual' or 'left', got '" + mode +
                                            "'");
            }
        } else if (name == "--plugin") {
            options.pluginPath = value();
        } else if (name == "-h" || name == "--help") {
            noValue();
            options.help = true;
        } else if (name == "-V" || name == "--version") {
            noValue();
            options.version = true;
        } else {
            throw std::invalid_argument("unknown option '" + arg + "'");
        }
    }
    if (options.json && options.csv) {
        throw std::invalid_argument("--json and --csv: choose one output format");
    }
    // Counted over all files, including a "-" that follows "--", since that means standard input
    // too.
    if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
        throw std::invalid_argument("'-' (standard input) can be read only once");
    }
    return options;
}

// Applied both to the plug-in's names and to what the user typed, so that the two are compared in
// the same form.
std::string platformSlug(const std::string& name) {
    return orlavex::platformShortName(name);
}

namespace {

// Keeps empty entries, so n commas give n + 1 entries: "a,,b" becomes "a", "" and "b", and an
// empty list gives one empty entry. That lets resolvePlatform() refuse a stray comma instead of
// skipping it.
std::vector<std::string> entriesOf(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        entries.push_back(list.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos) return entries;
        from = comma + 1;
    }
}

// Tries the readings of one entry in turn: "all", a number, a full name, then the beginning of a
// name. It returns at least one index into `names` or throws, provided there are names at all.
std::vector<int> resolvePlatform(const std::string& name, const std::vector<std::string>& names) {
    const int count = static_cast<int>(names.size());
    if (name.empty()) throw std::invalid_argument("--platform: empty platform name in the list");
    if (name == "all") {
        std::vector<int> all;
        for (int i = 0; i < count; ++i) all.push_back(i);
        return all;
    }
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    // Counts as a number only if all of it was read; something like "3x" goes on to be matched as
    // a name. An overflowing number is clamped by strtol and fails the range test before the cast.
    if (!name.empty() && *end == '\0') {
        if (number < 0 || number >= count) {
            throw std::invalid_argument("--platform: no platform number " + name);
        }
        return {static_cast<int>(number)};
    }
    const std::string wanted = platformSlug(name);
    std::vector<int> prefixed;
    for (int i = 0; i < count; ++i) {
        const std::string slug = platformSlug(names[static_cast<std::size_t>(i)]);
        // A full match wins at once, even if it is also the beginning of another name. With slugs
        // "abc" and "abcdef", "abc" picks the first, "abcd" the second, and "ab" is ambiguous.
        if (!wanted.empty() && slug == wanted) return {i};
        // An empty slug would be the beginning of every name, hence the test on `wanted`.
        if (!wanted.empty() && slug.rfind(wanted, 0) == 0) prefixed.push_back(i);
    }
    if (prefixed.size() == 1) return prefixed;
    std::string message = "--platform: '" + name + "' ";
    message += prefixed.empty() ? "names no platform" : "is ambiguous";
    message += " (try --platform list)";
    throw std::invalid_argument(message);
}

}  // namespace

// Keeps the order in which platforms are first named and drops repeats: "2,0,2" gives 2, 0. The
// first entry that cannot be resolved ends the whole call with an exception.
std::vector<int> resolvePlatforms(const std::string& list, const std::vector<std::string>& names) {
    std::vector<int> chosen;
    for (const std::string& entry : entriesOf(list)) {
        for (const int p : resolvePlatform(entry, names)) {
            if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) chosen.push_back(p);
        }
    }
    return chosen;
}

// Compares whole entries, exactly as resolvePlatform() does, so "spotify,all" counts.
bool namesAllPlatforms(const std::string& list) {
    const std::vector<std::string> entries = entriesOf(list);
    return std::find(entries.begin(), entries.end(), "all") != entries.end();
}

// `position` counts from 0 and the number in the name from 1: "out/a.svg" at position 1 of 3
// becomes "out/a-2.svg". A single file keeps the name as given.
std::string plotPathFor(const std::string& plotPath, std::size_t position, std::size_t count) {
    if (count <= 1) return plotPath;
    std::string stem = plotPath;
    std::string extension = ".svg";
    const std::size_t dot = plotPath.rfind('.');
    const std::size_t slash = plotPath.rfind('/');
    // A dot counts as the start of the extension only after the last slash. In "v1.2/plot" it
    // belongs to the folder, and cutting there would put the number into the folder's name.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = plotPath.substr(0, dot);
        extension = plotPath.substr(dot);
    }
    return stem + "-" + std::to_string(position + 1) + extension;
}

}  // namespace scan
