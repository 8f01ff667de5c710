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
#include <utility>
#include <vector>

#include "include/orlavex_params.h"
#include "lv2/port_table.h"
#include "lv2_host.h"

namespace {

using namespace orlavex::lv2;

// One "Port N:" block of the listing as parse() collects it. Field values stay text as printed and
// are converted only where they are compared; the properties form a set, so their order in the
// listing does not matter.
struct ListedPort {
    std::map<std::string, std::string> fields;  // Symbol, Name, Minimum, ...
    std::set<std::string> properties;
    std::vector<std::pair<double, std::string>> scalePoints;  // value, label
};

#ifdef ORLAVEX_LV2INFO
// lv2info's listing of the plug-in, run on a folder holding only the bundle.
std::string lv2infoListing() {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const fs::path dir =
        fs::temp_directory_path() / ("orlavex-lv2info-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // A link left by an earlier run with the same process id has to go first, since creating a
    // symlink over an existing name throws.
    fs::remove(dir / "orlavex.lv2");
    // The target is made absolute because a relative one would be resolved from the temporary
    // folder. Being a link, it also lets remove_all below delete the folder without descending
    // into the bundle.
    fs::create_directory_symlink(fs::absolute(lv2host::bundlePath()), dir / "orlavex.lv2");
    // LV2_PATH replaces the usual search path, so an installed copy of the plug-in cannot be
    // listed instead. ORLAVEX_LV2INFO must be a string literal, as it is joined to its neighbours
    // at compile time. Error output is merged in, so the assertions that print the listing also
    // show why lv2info failed.
    const std::string command =
        "LV2_PATH='" + dir.string() + "' " ORLAVEX_LV2INFO " " + kPluginUri + " 2>&1";
    std::string text;
    // If the pipe cannot be opened the text stays empty, and the caller's search for the plug-in
    // URI fails.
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
// Lets the test below compile without the tool; it skips before it would call this.
std::string lv2infoListing() {
    return "";
}
#endif

// Reads the listing line by line with two pieces of state: the port whose block is open and the
// field last named in it. A "Port N:" line opens a block and clears the field; what precedes the
// first one, the plug-in's own data, is passed over.
std::map<int, ListedPort> parse(const std::string& text) {
    std::map<int, ListedPort> ports;
    std::istringstream in(text);
    std::string line, field;
    // Points into the map, which is sound while entries are added because std::map never moves its
    // elements.
    ListedPort* port = nullptr;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of("\t ");
        if (start == std::string::npos) continue;
        const std::string body = line.substr(start);
        if (body.rfind("Port ", 0) == 0) {
            // stoi stops at the first character that is not a digit, so "3:" gives 3.
            port = &ports[std::stoi(body.substr(5))];
            field.clear();
            continue;
        }
        if (port == nullptr) continue;
        // Field lines start after two tabs; a value list goes on under them
        // after spaces, scale points after a third tab.
        const std::size_t tabs = line.find_first_not_of('\t');
        // The line is known to hold a character other than tab and space, so tabs is a valid index
        // here. Two tabs and then "Minimum:" start a new field; two tabs and then a space continue
        // the one before.
        const bool continuation = tabs >= 3 || line[tabs] == ' ';
        if (!continuation) {
            // Only the first colon separates, so a URI as value keeps its own. On a line without a
            // colon, colon + 1 wraps to 0 and the whole text becomes both field and value.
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
        } else if (field == "Scale Points") {
            // For the line -70 = "-inf" the separator is found at 3, the label starts at 7 and the
            // last quote is at 11, which leaves 11 - 3 - 4 = 4 characters. Searching for the
            // closing quote from the end allows quotes within a label.
            const std::size_t equals = body.find(" = \"");
            if (equals == std::string::npos) continue;
            const std::size_t end = body.rfind('"');
            port->scalePoints.emplace_back(std::stod(body.substr(0, equals)),
                                           body.substr(equals + 4, end - equals - 4));
        }
    }
    return ports;
}

// The number of scale points a port must list. The counts are written out here rather than taken
// from the port table, so adding or removing a label fails the test until this is changed too. The
// floor flags matter only for ports without a label set of their own.
std::size_t labelCount(const PortInfo& p) {
    switch (p.labels) {
        case PortLabels::Platforms:
            return 17;
        case PortLabels::StatusKinds:
            return 11;
        case PortLabels::TransportModes:
            return 3;
        case PortLabels::PeakStatusKinds:
            return 4;
        case PortLabels::None:
            break;
    }
    return (p.properties & (kFloorIsNone | kFloorIsNoRatio)) != 0 ? 1 : 0;
}

// The one label of a reading whose floor means no reading, or "".
std::string floorLabel(const PortInfo& p) {
    // With both flags set this one wins; labelCount() still expects a single label then.
    if ((p.properties & kFloorIsNone) != 0) return "-inf";
    if ((p.properties & kFloorIsNoRatio) != 0) return "--";
    return "";
}

TEST(Lv2Description, Lv2infoListsEveryPortWithItsProperties) {
#ifndef ORLAVEX_LV2INFO
    // GTEST_SKIP returns from the test, so the empty listing of the stub is never judged.
    GTEST_SKIP() << "lv2info (lilv-utils) is not installed";
#endif
    const std::string listing = lv2infoListing();
    ASSERT_NE(listing.find(kPluginUri), std::string::npos) << listing;
    EXPECT_NE(listing.find("Name:              Orlavex"), std::string::npos) << listing;
    const std::map<int, ListedPort> ports = parse(listing);
    // Checked before the loop because ports.at() throws for a port that was not listed.
    ASSERT_EQ(ports.size(), static_cast<std::size_t>(kPortCount)) << listing;
    const std::string core = "http://lv2plug.in/ns/lv2core#";
    for (uint32_t i = 0; i < kPortCount; ++i) {
        const PortInfo& want = portInfo(i);
        const ListedPort& got = ports.at(static_cast<int>(i));
        EXPECT_EQ(got.fields.at("Symbol"), want.symbol) << i;
        EXPECT_EQ(got.fields.at("Name"), shownPortName(i)) << i;
        // Audio and position ports are compared by symbol and name only; looking up a range they
        // do not list would throw.
        if (want.kind == PortKind::AudioIn || want.kind == PortKind::AudioOut ||
            want.kind == PortKind::PositionIn) {
            continue;
        }
        EXPECT_NEAR(std::stod(got.fields.at("Minimum")), want.min, 1e-5) << want.symbol;
        EXPECT_NEAR(std::stod(got.fields.at("Maximum")), want.max, 1e-5) << want.symbol;
        EXPECT_NEAR(std::stod(got.fields.at("Default")), want.defaultValue, 1e-5) << want.symbol;
        // The sets are compared whole, so a property the port table does not have fails just as a
        // missing one does.
        std::set<std::string> properties;
        if ((want.properties & kToggled) != 0) properties.insert(core + "toggled");
        if ((want.properties & kInteger) != 0) properties.insert(core + "integer");
        if ((want.properties & kEnumeration) != 0) properties.insert(core + "enumeration");
        if ((want.properties & kTrigger) != 0) {
            properties.insert("http://lv2plug.in/ns/ext/port-props#trigger");
        }
        EXPECT_EQ(got.properties, properties) << want.symbol;
        EXPECT_EQ(got.scalePoints.size(), labelCount(want)) << want.symbol;
        // The size is tested again because the EXPECT above does not stop the test, and indexing
        // an empty list would be undefined.
        if (!floorLabel(want).empty() && got.scalePoints.size() == 1) {
            EXPECT_NEAR(got.scalePoints[0].first, want.min, 1e-5) << want.symbol;
            EXPECT_EQ(got.scalePoints[0].second, floorLabel(want)) << want.symbol;
        }
    }
}

// Each control port's unit as lilv reads it from the description: the
// plug-in's own LUFS, LU and dBTP with their symbols, or dB and seconds of
// the LV2 units vocabulary; a port named as a VST 2 parameter has that
// parameter's unit. An output's unit renders the number alone and its name
// carries the unit, so that a host's value box has room for the number
// (Ardour's holds about eight characters); a control's value shows its unit.
TEST(Lv2Description, EveryControlPortStatesItsUnit) {
    const std::string units = "http://lv2plug.in/ns/extensions/units#";
    const std::string own = "urn:kestrowyn:orlavex#";
    struct UnitNode {
        std::string uri, symbol, render;
        bool ownUnit;  // described in the bundle, symbol included
    };
    // Input ports may use only these two units; an input with another one fails the lookup below
    // until it is added here. A level of -23.04 reads "-23.0 LUFS" through this table and "-23.0"
    // through the readings.
    const std::map<PortUnit, UnitNode> controls = {
        {PortUnit::Lufs, {own + "lufs", "LUFS", "%.1f LUFS", true}},
        {PortUnit::Dbtp, {own + "dbtp", "dBTP", "%.1f dBTP", true}},
    };
    const std::map<PortUnit, UnitNode> readings = {
        {PortUnit::Lufs, {own + "lufs-reading", "LUFS", "%.1f", true}},
        {PortUnit::Lu, {own + "lu-reading", "LU", "%.1f", true}},
        {PortUnit::Dbtp, {own + "dbtp-reading", "dBTP", "%.1f", true}},
        {PortUnit::Db, {own + "db-reading", "dB", "%+.1f", true}},
        {PortUnit::Seconds, {own + "s-reading", "s", "%.0f", true}},
    };
    LilvNode* renderOf = lilv_new_uri(lv2host::world(), (units + "render").c_str());
    LilvWorld* world = lv2host::world();
    const LilvPlugin* plugin = lv2host::plugin();
    LilvNode* unitOf = lilv_new_uri(world, (units + "unit").c_str());
    LilvNode* symbolOf = lilv_new_uri(world, (units + "symbol").c_str());
    for (uint32_t i = 0; i < kPortCount; ++i) {
        const PortInfo& want = portInfo(i);
        const std::map<PortUnit, UnitNode>& wanted =
            want.kind == PortKind::ControlOut ? readings : controls;
        // Ports and parameters are matched by name alone. Parameters with an empty unit are passed
        // over, and the ASSERT keeps the at() that follows from throwing.
        for (int32_t p = 0; p < orlavex::kParamCount; ++p) {
            const orlavex::ParamSpec& spec = orlavex::paramSpec(p);
            if (std::string(spec.name) != want.name || *spec.unit == '\0') continue;
            ASSERT_EQ(wanted.count(want.unit), 1u) << want.symbol;
            EXPECT_EQ(wanted.at(want.unit).symbol, spec.unit) << want.symbol;
        }
        // The collection belongs to this loop and is freed at its end; the node taken from it
        // below is only borrowed and must not be freed on its own.
        LilvNodes* got =
            lilv_port_get_value(plugin, lilv_plugin_get_port_by_index(plugin, i), unitOf);
        const auto it = wanted.find(want.unit);
        if (want.unit != PortUnit::None) {
            EXPECT_NE(it, wanted.end()) << want.symbol;
            EXPECT_EQ(nameCarriesUnit(want), want.kind == PortKind::ControlOut) << want.symbol;
        }
        if (nameCarriesUnit(want)) {
            EXPECT_EQ(shownPortName(i),
                      std::string(want.name) + " (" + unitSymbol(want.unit) + ")");
        }
        // Reached by ports without a unit, which must state none, and by ports whose unit is not
        // in the table, which have already failed above.
        if (it == wanted.end()) {
            EXPECT_EQ(lilv_nodes_size(got), 0u) << want.symbol;
        } else if (lilv_nodes_size(got) != 1) {
            // Records the failure without leaving the test, so the collection is still freed and
            // the remaining ports are checked.
            ADD_FAILURE() << want.symbol << " has " << lilv_nodes_size(got) << " units";
        } else {
            const LilvNode* unit = lilv_nodes_get_first(got);
            EXPECT_EQ(lilv_node_as_uri(unit), it->second.uri) << want.symbol;
            if (it->second.ownUnit) {
                LilvNode* symbol = lilv_world_get(world, unit, symbolOf, nullptr);
                // A unit without a symbol gives null, which is compared as an empty string so that
                // it shows up as a mismatch instead of a crash. lilv_node_free accepts null.
                EXPECT_EQ(symbol != nullptr ? lilv_node_as_string(symbol) : "", it->second.symbol)
                    << want.symbol;
                lilv_node_free(symbol);
                LilvNode* render = lilv_world_get(world, unit, renderOf, nullptr);
                EXPECT_EQ(render != nullptr ? lilv_node_as_string(render) : "", it->second.render)
                    << want.symbol;
                lilv_node_free(render);
            }
        }
        lilv_nodes_free(got);
    }
    lilv_node_free(symbolOf);
    lilv_node_free(unitOf);
    lilv_node_free(renderOf);
}

// The position port as lilv reads it: an atom input of sequences that
// supports time:Position, and urid:map an optional feature (without it the
// plug-in runs, with no transport).
TEST(Lv2Description, PositionPortTakesTheHostsTimePosition) {
    LilvWorld* world = lv2host::world();
    const LilvPlugin* plugin = lv2host::plugin();
    const std::string atom = "http://lv2plug.in/ns/ext/atom#";
    // Every node made through this helper is owned by the test and has to be in the list freed at
    // the end; a new one must be added there.
    const auto node = [world](const std::string& uri) { return lilv_new_uri(world, uri.c_str()); };
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, PortPosition);
    // Stops before any node is created, so nothing is left to free. The port itself belongs to the
    // plug-in.
    ASSERT_NE(port, nullptr);
    LilvNode* input = node(LILV_URI_INPUT_PORT);
    LilvNode* atomPort = node(atom + "AtomPort");
    LilvNode* bufferType = node(atom + "bufferType");
    LilvNode* sequence = node(atom + "Sequence");
    LilvNode* position = node("http://lv2plug.in/ns/ext/time#Position");
    LilvNode* map = node("http://lv2plug.in/ns/ext/urid#map");
    EXPECT_TRUE(lilv_port_is_a(plugin, port, input));
    EXPECT_TRUE(lilv_port_is_a(plugin, port, atomPort));
    EXPECT_TRUE(lilv_port_supports_event(plugin, port, position));
    LilvNodes* types = lilv_port_get_value(plugin, port, bufferType);
    // Looks for the sequence among the buffer types, so the port may name further ones.
    EXPECT_TRUE(lilv_nodes_contains(types, sequence));
    lilv_nodes_free(types);
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    EXPECT_TRUE(lilv_nodes_contains(optional, map));
    // A host that lacks a required feature refuses the plug-in, so any entry here would shut out
    // hosts that load it now.
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
    lilv_nodes_free(optional);
    for (LilvNode* n : {input, atomPort, bufferType, sequence, position, map}) lilv_node_free(n);
}

}  // namespace
