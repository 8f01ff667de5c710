// Writes the LV2 bundle's description (manifest.ttl, orlavex.ttl,
// presets.ttl) from the port table and the platform presets, so that the
// plug-in's own tables are the one source of what hosts read.
//
// Usage: orlavex-lv2-bundle OUTPUT_DIR BINARY_NAME MINOR MICRO
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "../include/orlavex_params.h"
#include "../params/platform_presets.h"
#include "../report/status_verdict.h"
#include "port_table.h"

namespace {

using namespace orlavex;
using namespace orlavex::lv2;

// Builds three Turtle documents as strings and writes them to the output directory. main calls
// manifest, description and presets in turn and hands each text to write. The port rows pass
// through port, which asks unitNode and scalePoints for the parts that depend on a port's unit and
// labels. Each document starts with the same prefix block, so each one parses without the others.
// The documents refer to one another by URI, which is why the plug-in, UI, preset and unit URIs
// come from shared constants and helpers.
const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The shortest fixed-point decimal that reads back as the same float, always
// with a decimal point (a Turtle decimal, not an integer).
std::string number(float v) {
    // The longest float has 39 digits before the point; with a sign, the point, 9 decimals and the
    // terminator that is 51 characters, so 64 hold it.
    char text[64];
    // Starting at one decimal is what guarantees the point: -14 gives "-14.0". 0.25 first prints
    // as a one-decimal text that reads back as another float, so the loop goes on to "0.25".
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    return text;
}

// Makes a short Turtle string: a quote or backslash gets a backslash before it. Line breaks are
// not escaped and such a string cannot hold them, so labels and comments must be single-line.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string uri(const std::string& u) {
    return "<" + u + ">";
}

// The manifest and presets.ttl both name a preset through this function, so the entry a host finds
// in the one is the subject described in the other. The index is not checked: callers keep it in
// 0..kPlatformCount-1.
std::string presetUri(int32_t platform) {
    return uri(kPresetUriPrefix + platformShortName(kPlatformNames[platform]));
}

// The plug-in's own unit nodes: for controls the value and the unit
// ("-14.0 LUFS"), for outputs, whose names carry the unit, the number alone
// ("-18.0", "+4.0", "30").
struct UnitNode {
    PortUnit unit;
    const char* control;  // node of a control's unit (null: none of its own)
    const char* reading;  // node of an output's unit
    const char* label;
    // Written out as text for the host to format with, not used by this program. The plus flag in
    // the dB row makes gains show their sign.
    const char* readingRender;
};
// Rows are found by their unit, so their order is free. PortUnit::None has no row, which is how a
// port without a unit ends up with no units:unit line.
constexpr UnitNode kUnitNodes[] = {
    {PortUnit::Lufs, "lufs", "lufs-reading", "loudness units relative to full scale", "%.1f"},
    {PortUnit::Lu, "lu", "lu-reading", "loudness units", "%.1f"},
    {PortUnit::Dbtp, "dbtp", "dbtp-reading", "decibels true peak", "%.1f"},
    {PortUnit::Db, nullptr, "db-reading", "decibels", "%+.1f"},
    {PortUnit::Seconds, nullptr, "s-reading", "seconds", "%.0f"},
};

std::string unitUri(const char* node) {
    return std::string("<urn:kestrowyn:orlavex#") + node + ">";
}

// The unit node of port `p`; empty for none.
std::string unitNode(const PortInfo& p) {
    for (const UnitNode& u : kUnitNodes) {
        if (u.unit != p.unit) continue;
        // An output takes the bare-number node, since its shown name already says the unit: a Lufs
        // output gets lufs-reading, a Lufs input gets lufs.
        if (nameCarriesUnit(p)) return unitUri(u.reading);
        if (u.control != nullptr) return unitUri(u.control);
        // Reached only by inputs in dB or seconds, the two rows without a control node; they use
        // the standard LV2 units instead.
        return p.unit == PortUnit::Db ? "units:db" : "units:s";
    }
    return "";
}

// The points are gathered first and the predicate is written only if there are some, because a
// predicate without an object would be invalid Turtle.
void scalePoints(std::ostream& out, const PortInfo& p) {
    std::string points;
    const auto add = [&](const std::string& label, float value) {
        points += points.empty() ? "" : " ,\n";
        points +=
            "            [ rdfs:label " + quoted(label) + " ; rdf:value " + number(value) + " ]";
    };
    switch (p.labels) {
        case PortLabels::Platforms:
            for (int32_t i = 0; i < kPlatformCount; ++i) {
                // The value is the row's index, the same number the port carries, so label order
                // must follow the numbering of the kinds.
                add(kPlatformNames[i], static_cast<float>(i));
            }
            break;
        case PortLabels::StatusKinds:
            for (int32_t i = 0; i < kStatusKindCount; ++i) {
                add(statusKindLabel(i), static_cast<float>(i));
            }
            break;
        case PortLabels::PeakStatusKinds:
            for (int32_t i = 0; i < kPeakStatusKindCount; ++i) {
                add(peakStatusKindLabel(i), static_cast<float>(i));
            }
            break;
        case PortLabels::TransportModes:
            for (int32_t i = 0; i < kTransportModeCount; ++i) {
                add(kTransportModeNames[i], static_cast<float>(i));
            }
            break;
        case PortLabels::None:
            // A reading has no list of labels, only a name for its lowest value, so a host can
            // show "-inf" in place of the floor. propertiesOf sets at most one of these two bits
            // on a port.
            if ((p.properties & kFloorIsNone) != 0) add("-inf", p.min);
            if ((p.properties & kFloorIsNoRatio) != 0) add("--", p.min);
            break;
    }
    if (!points.empty()) out << " ;\n        lv2:scalePoint\n" << points;
}

// Writes one bracketed port node. Each optional part begins with its own " ;" instead of the part
// before ending with one, so any of them can be left out without a stray separator. The comma or
// full stop after the node is left to description.
void port(std::ostream& out, uint32_t index) {
    const PortInfo& p = portInfo(index);
    // The position port is an atom port with no range, default or unit, so it is written whole
    // here. The tests below may then treat whatever is not an input as an output.
    if (p.kind == PortKind::PositionIn) {
        out << "    [\n        a lv2:InputPort , atom:AtomPort ;\n"
            << "        atom:bufferType atom:Sequence ;\n"
            << "        atom:supports time:Position ;\n"
            << "        lv2:index " << index << " ;\n"
            << "        lv2:symbol " << quoted(p.symbol) << " ;\n"
            << "        lv2:name " << quoted(p.name) << " ;\n"
            << "        rdfs:comment "
            << quoted("The host's transport (time:Position), for the Transport control.")
            << "\n    ]";
        return;
    }
    const bool audio = p.kind == PortKind::AudioIn || p.kind == PortKind::AudioOut;
    const bool input = p.kind == PortKind::AudioIn || p.kind == PortKind::ControlIn;
    out << "    [\n        a lv2:" << (input ? "InputPort" : "OutputPort")
        << " , lv2:" << (audio ? "AudioPort" : "ControlPort") << " ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << quoted(p.symbol) << " ;\n"
        << "        lv2:name " << quoted(shownPortName(index));
    if (!audio) {
        out << " ;\n        lv2:default " << number(p.defaultValue) << " ;\n        lv2:minimum "
            << number(p.min) << " ;\n        lv2:maximum " << number(p.max);
        std::string props;
        // Adds a property's name if its bit is set: kToggled with kTrigger gives "lv2:toggled ,
        // pprop:trigger". The two floor bits have no LV2 property and appear as scale points
        // instead.
        const auto prop = [&](uint32_t bit, const char* name) {
            if ((p.properties & bit) == 0) return;
            props += props.empty() ? "" : " , ";
            props += name;
        };
        prop(kToggled, "lv2:toggled");
        prop(kInteger, "lv2:integer");
        prop(kEnumeration, "lv2:enumeration");
        prop(kTrigger, "pprop:trigger");
        if (!props.empty()) out << " ;\n        lv2:portProperty " << props;
        if (const std::string unit = unitNode(p); !unit.empty()) {
            out << " ;\n        units:unit " << unit;
        }
        scalePoints(out, p);
        if (p.comment != nullptr) out << " ;\n        rdfs:comment " << quoted(p.comment);
    }
    out << "\n    ]";
}

// Used by the manifest alone. The description does not declare this prefix, so it must spell its
// UI terms as full URIs.
constexpr const char* kUiPrefix = "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n";

// The binary name goes between angle brackets unescaped, as a URI relative to the bundle, so it
// must hold only characters a URI allows.
std::string manifest(const std::string& binary) {
    std::ostringstream out;
    out << kPrefixes << kUiPrefix << uri(kPluginUri) << "\n    a lv2:Plugin ;\n    lv2:binary <"
        << binary << "> ;\n    ui:ui " << uri(kUiUri) << " ;\n    rdfs:seeAlso <orlavex.ttl> .\n";
    out << "\n"
        << uri(kUiUri) << "\n    a ui:X11UI ;\n    ui:binary <" << kUiBinary
        << "> ;\n    rdfs:seeAlso <orlavex.ttl> .\n";
    // Hosts discover a bundle's contents from its manifest, so each preset is announced here and
    // its values are left to presets.ttl.
    for (int32_t i = 0; i < kPlatformCount; ++i) {
        out << "\n"
            << presetUri(i) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(kPluginUri)
            << " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return out.str();
}

// The version numbers are written bare, as Turtle integers, exactly as they came from the command
// line; they must be plain digits.
std::string description(const std::string& minor, const std::string& micro) {
    std::ostringstream out;
    out << kPrefixes;
    const auto unit = [&out](const char* node, const char* label, const char* symbol,
                             const std::string& render) {
        out << unitUri(node) << "\n    a units:Unit ;\n    rdfs:label " << quoted(label)
            << " ;\n    units:symbol " << quoted(symbol) << " ;\n    units:render "
            << quoted(render) << " .\n\n";
    };
    for (const UnitNode& u : kUnitNodes) {
        const char* symbol = unitSymbol(u.unit);
        // For Lufs this writes two nodes, lufs rendering "%.1f LUFS" and lufs-reading rendering
        // "%.1f"; for Db only db-reading.
        if (u.control != nullptr) unit(u.control, u.label, symbol, std::string("%.1f ") + symbol);
        unit(u.reading, u.label, symbol, u.readingRender);
    }
    out << uri(kPluginUri) << "\n    a lv2:Plugin , lv2:AnalyserPlugin , doap:Project ;\n"
        << "    doap:name \"Orlavex\" ;\n"
        << "    doap:license <http://opensource.org/licenses/mit> ;\n"
        << "    doap:maintainer [ foaf:name \"Kestrowyn\" ] ;\n"
        << "    lv2:minorVersion " << minor << " ;\n    lv2:microVersion " << micro << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
        << "    rdfs:comment "
        << quoted(
               "Stereo loudness meter (ITU-R BS.1770, EBU R128): momentary, short-term and "
               "integrated loudness, loudness range, 4x true peak, judged against one of 17 "
               "delivery platforms. Audio passes through unchanged. Loudness readings of -70 "
               "and true peaks of -70 mean nothing measured yet; PLR and PSR of -20 mean no "
               "reading.")
        << " ;\n    lv2:port\n";
    // The loop index becomes lv2:index, the number by which hosts connect the port, so it must run
    // over the table without gaps. The last port closes the whole plug-in statement with a full
    // stop.
    for (uint32_t i = 0; i < kPortCount; ++i) {
        port(out, i);
        out << (i + 1 < kPortCount ? " ,\n" : " .\n");
    }
    // The UI: told of every control port, idled by the host (its window
    // paints on its own thread; idle carries the user's edits).
    out << "\n"
        << uri(kUiUri) << "\n    a <http://lv2plug.in/ns/extensions/ui#X11UI> ;\n"
        << "    lv2:optionalFeature <http://lv2plug.in/ns/extensions/ui#idleInterface> ,\n"
        << "        <http://lv2plug.in/ns/extensions/ui#resize> ,\n"
        << "        <http://lv2plug.in/ns/extensions/ui#noUserResize> ;\n"
        << "    lv2:extensionData <http://lv2plug.in/ns/extensions/ui#idleInterface> ;\n"
        << "    <http://lv2plug.in/ns/extensions/ui#portNotification>\n";
    // Ports are skipped below, so the index cannot tell where a comma belongs; this flag does.
    bool first = true;
    for (uint32_t i = 0; i < kPortCount; ++i) {
        const PortInfo& p = portInfo(i);
        if (p.kind != PortKind::ControlIn && p.kind != PortKind::ControlOut) continue;
        out << (first ? "" : " ,\n") << "        [ <http://lv2plug.in/ns/extensions/ui#plugin> "
            << uri(kPluginUri) << " ; lv2:symbol " << quoted(p.symbol)
            << " ; <http://lv2plug.in/ns/extensions/ui#protocol>"
               " <http://lv2plug.in/ns/extensions/ui#floatProtocol> ]";
        first = false;
    }
    out << " .\n";
    return out.str();
}

std::string presets() {
    std::ostringstream out;
    out << kPrefixes;
    for (int32_t i = 0; i < kPlatformCount; ++i) {
        out << presetUri(i) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(kPluginUri)
            << " ;\n    rdfs:label " << quoted(kPlatformNames[i]) << " ;\n    lv2:port\n";
        // A preset selects the platform and turns both Own switches off, so that the platform's
        // own target and ceiling come into force. The user's Target and TP Ceiling are not listed,
        // so a preset carries no values for them.
        const struct {
            uint32_t port;
            float value;
        } values[] = {
            {PortPlatform, static_cast<float>(i)}, {PortUseTarget, 0.0f}, {PortUseCeiling, 0.0f}};
        for (std::size_t k = 0; k < std::size(values); ++k) {
            out << "        [ lv2:symbol " << quoted(portInfo(values[k].port).symbol)
                << " ; pset:value " << number(values[k].value) << " ]"
                << (k + 1 < std::size(values) ? " ,\n" : " .\n\n");
        }
    }
    return out.str();
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    // Closing flushes the buffer, so a full disk may show only here; the state is therefore tested
    // afterwards. A failed open also leaves the stream in its failed state and is reported by the
    // same test.
    f.close();
    if (!f) std::cerr << "orlavex-lv2-bundle: cannot write " << path << "\n";
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    // The program name plus four arguments. Exit code 2 means wrong usage, 1 a file that could not
    // be written.
    if (argc != 5) {
        std::cerr << "usage: orlavex-lv2-bundle OUTPUT_DIR BINARY_NAME MINOR MICRO\n";
        return 2;
    }
    const std::string dir = argv[1];
    // The first failure stops the rest, and files already written stay in place. The output
    // directory must exist, since opening a file does not create it.
    const bool ok = write(dir + "/manifest.ttl", manifest(argv[2])) &&
                    write(dir + "/orlavex.ttl", description(argv[3], argv[4])) &&
                    write(dir + "/presets.ttl", presets());
    return ok ? 0 : 1;
}
