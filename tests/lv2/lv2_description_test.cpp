// What hosts read from the bundle: lv2info (lilv-utils) lists every port
// with the number, symbol, name, range, default, properties and labelled
// values of the plug-in's own port table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "lv2/port_table.h"
#include "lv2_host.h"

namespace {

using namespace orlavex::lv2;

struct ListedPort {
    std::map<std::string, std::string> fields;  // Symbol, Name, Minimum, ...
    std::set<std::string> properties;
    int scalePoints = 0;
};

#ifdef ORLAVEX_LV2INFO
// lv2info's listing of the plug-in, run on a folder holding only the bundle.
std::string lv2infoListing() {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("orlavex-lv2info-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::remove(dir / "orlavex.lv2");
    fs::create_directory_symlink(fs::absolute(lv2host::bundlePath()), dir / "orlavex.lv2");
    const std::string command =
        "LV2_PATH='" + dir.string() + "' " ORLAVEX_LV2INFO " " + kPluginUri + " 2>&1";
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
        pclose(p);
    }
    fs::remove_all(dir);
    return text;
}
#else
std::string lv2infoListing() {
    return "";
}
#endif

std::map<int, ListedPort> parse(const std::string& text) {
    std::map<int, ListedPort> ports;
    std::istringstream in(text);
    std::string line, field;
    ListedPort* port = nullptr;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of("\t ");
        if (start == std::string::npos) continue;
        const std::string body = line.substr(start);
        if (body.rfind("Port ", 0) == 0) {
            port = &ports[std::stoi(body.substr(5))];
            field.clear();
            continue;
        }
        if (port == nullptr) continue;
        // Field lines start after two tabs; a value list goes on under them
        // after spaces, scale points after a third tab.
        const std::size_t tabs = line.find_first_not_of('\t');
        const bool continuation = tabs >= 3 || line[tabs] == ' ';
        if (!continuation) {
            const std::size_t colon = body.find(':');
            field = body.substr(0, colon);
            const std::size_t value = body.find_first_not_of(' ', colon + 1);
            const std::string v = value == std::string::npos ? "" : body.substr(value);
            if (field == "Properties") {
                port->properties.insert(v);
            } else if (field != "Scale Points") {
                port->fields[field] = v;
            }
        } else if (field == "Properties") {
            port->properties.insert(body);
        } else if (field == "Scale Points" && body.find(" = \"") != std::string::npos) {
            ++port->scalePoints;
        }
    }
    return ports;
}

int labelCount(const PortInfo& p) {
    switch (p.labels) {
        case PortLabels::Platforms:
            return 17;
        case PortLabels::StatusKinds:
            return 9;
        case PortLabels::PeakStatusKinds:
            return 4;
        case PortLabels::None:
            break;
    }
    return (p.properties & kFloorIsNone) != 0 ? 1 : 0;
}

TEST(Lv2Description, Lv2infoListsEveryPortWithItsProperties) {
#ifndef ORLAVEX_LV2INFO
    GTEST_SKIP() << "lv2info (lilv-utils) is not installed";
#endif
    const std::string listing = lv2infoListing();
    ASSERT_NE(listing.find(kPluginUri), std::string::npos) << listing;
    EXPECT_NE(listing.find("Name:              Orlavex"), std::string::npos) << listing;
    const std::map<int, ListedPort> ports = parse(listing);
    ASSERT_EQ(ports.size(), static_cast<std::size_t>(kPortCount)) << listing;
    const std::string core = "http://lv2plug.in/ns/lv2core#";
    for (uint32_t i = 0; i < kPortCount; ++i) {
        const PortInfo& want = portInfo(i);
        const ListedPort& got = ports.at(static_cast<int>(i));
        EXPECT_EQ(got.fields.at("Symbol"), want.symbol) << i;
        EXPECT_EQ(got.fields.at("Name"), want.name) << i;
        if (want.kind == PortKind::AudioIn || want.kind == PortKind::AudioOut) continue;
        EXPECT_NEAR(std::stod(got.fields.at("Minimum")), want.min, 1e-5) << want.symbol;
        EXPECT_NEAR(std::stod(got.fields.at("Maximum")), want.max, 1e-5) << want.symbol;
        EXPECT_NEAR(std::stod(got.fields.at("Default")), want.defaultValue, 1e-5) << want.symbol;
        std::set<std::string> properties;
        if ((want.properties & kToggled) != 0) properties.insert(core + "toggled");
        if ((want.properties & kInteger) != 0) properties.insert(core + "integer");
        if ((want.properties & kEnumeration) != 0) properties.insert(core + "enumeration");
        if ((want.properties & kTrigger) != 0) {
            properties.insert("http://lv2plug.in/ns/ext/port-props#trigger");
        }
        EXPECT_EQ(got.properties, properties) << want.symbol;
        EXPECT_EQ(got.scalePoints, labelCount(want)) << want.symbol;
    }
}

}  // namespace
