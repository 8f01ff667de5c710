// A catalogue scanned across machines with GNU parallel, as the manual
// shows it: its commands are taken from the manual itself and run with the
// local login ":" in place of the machines. One JSON line per file is merged
// into one report, and a rerun scans only the files not yet in it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scan_fixture.h"
#include "vst_host.h"

namespace {

namespace fs = std::filesystem;
using namespace scantest;

constexpr int kRate = 44100;
constexpr const char* kSection = "### CATALOGUES ACROSS MACHINES";
constexpr const char* kLogins = "logins=";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The manual's commands: the first indented block of its catalogue
// section, with the machines replaced by the local login.
std::string manualCommands() {
    const std::vector<std::string> readme = linesOf(slurp(ORLAVEX_README));
    auto line = std::find(readme.begin(), readme.end(), kSection);
    EXPECT_NE(line, readme.end()) << "no " << kSection << " in the README";
    std::string script;
    bool inBlock = false;
    for (; line != readme.end(); ++line) {
        const bool indented = line->rfind("    ", 0) == 0;
        if (indented) {
            inBlock = true;
            std::string command = line->substr(4);
            if (command.rfind(kLogins, 0) == 0) command = std::string(kLogins) + ":";
            script += command + "\n";
        } else if (inBlock && !line->empty()) {
            break;
        }
    }
    return script;
}

class Catalogue : public ScanTool {
  protected:
    // Writes a few seconds of a tone, louder with each file.
    void master(const std::string& name, double db) {
        const std::vector<float> s = testhost::sine(997.0, std::pow(10.0, db / 20.0), kRate, 4.0);
        fs::create_directories(file(name).parent_path());
        writeSound(file(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, {s, s});
    }
    // Runs the manual's commands in the test's folder, with `orlavex-scan`
    // on PATH standing for the tool under test and its plug-in.
    void runManual(const std::string& script) {
        fs::create_directories(file("bin"));
        fs::create_directories(file(".parallel"));
        std::ofstream(file(".parallel/will-cite")).close();
        std::ofstream(file("bin/orlavex-scan")) << "#!/bin/sh\nexec '" << tool() << "' --plugin '"
                                                << testhost::pluginPath() << "' \"$@\"\n";
        fs::permissions(file("bin/orlavex-scan"), fs::perms::owner_all);
        std::ofstream(file("catalogue.sh")) << script;
        const std::string command = "cd '" + dir_.string() + "' && HOME='" + dir_.string() +
                                    "' PATH='" + file("bin").string() +
                                    "':\"$PATH\" bash catalogue.sh >script.out 2>&1";
        std::system(command.c_str());
    }
};

TEST_F(Catalogue, ParallelAcrossMachinesMergesOneLinePerFileAndSkipsWhatIsScanned) {
    if (!installed("parallel") || !installed("jq")) {
        GTEST_SKIP() << "needs GNU parallel and jq (./scripts/install-deps)";
    }
    const std::string script = manualCommands();
    ASSERT_NE(script.find("parallel"), std::string::npos) << script;
    ASSERT_NE(script.find("--sshlogin"), std::string::npos) << script;
    ASSERT_NE(script.find(std::string(kLogins) + ":\n"), std::string::npos) << script;

    master("masters/a/one.wav", -14.0);
    master("masters/a/two words.wav", -16.0);
    master("masters/b/three.wav", -20.0);
    master("masters/four.wav", -9.0);
    master("masters/b/cut.wav", -14.0);
    fs::resize_file(file("masters/b/cut.wav"), fs::file_size(file("masters/b/cut.wav")) / 2);
    runManual(script);
    const std::vector<std::string> first = linesOf(slurp(file("catalogue.jsonl")));
    ASSERT_EQ(first.size(), 5u) << slurp(file("script.out"));

    // One valid JSON line per file, each what the tool says of that file.
    std::set<std::string> names;
    for (const std::string& line : first) {
        const std::string name = jsonText(line, "file");
        names.insert(name);
        EXPECT_EQ(name.rfind(file("masters").string() + "/", 0), 0u) << name;
        const ToolRun alone = scan("--json -p spotify,apple-music '" + name + "'");
        EXPECT_EQ(line + "\n", alone.out);
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_TRUE(shell("jq -e . '" + file("catalogue.jsonl").string() + "' >/dev/null"));
    EXPECT_EQ(std::count_if(first.begin(), first.end(),
                            [](const std::string& l) {
                                return l.find("\"error\":\"truncated") != std::string::npos;
                            }),
              1);

    // A rerun after two files were added scans those two only.
    master("masters/a/five.wav", -14.0);
    master("masters/c/six.wav", -12.0);
    runManual(script);
    const std::vector<std::string> second = linesOf(slurp(file("catalogue.jsonl")));
    ASSERT_EQ(second.size(), 7u) << slurp(file("script.out"));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
    std::set<std::string> added;
    for (std::size_t i = first.size(); i < second.size(); ++i) {
        added.insert(jsonText(second[i], "file"));
    }
    EXPECT_EQ(added, (std::set<std::string>{file("masters/a/five.wav").string(),
                                            file("masters/c/six.wav").string()}));
    // Nothing new: nothing scanned.
    runManual(script);
    EXPECT_EQ(linesOf(slurp(file("catalogue.jsonl"))), second);
}

}  // namespace
