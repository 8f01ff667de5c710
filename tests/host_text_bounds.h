// The most bytes, terminator included, that each text opcode may write into
// a host's buffer: 24 for parameter names and labels, 32 for value texts,
// program names and identity strings; 0 for an opcode that writes no text.
// recordBound gives the size of the records two opcodes write instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "aeffect.h"

namespace testhost {

inline std::size_t textBound(std::int32_t opcode) {
    switch (opcode) {
        case effGetParamLabel:
        case effGetParamName:
            return 24;
        case effGetProgramName:
        case effGetParamDisplay:
        case effGetProgramNameIndexed:
        case effGetEffectName:
        case effGetVendorString:
        case effGetProductString:
            return 32;
        default:
            return 0;
    }
}

// The size of the record an opcode writes whole into the host's buffer (not
// a text): the parameter-properties record, and the address effGetChunk
// hands back; 0 for the other opcodes.
inline std::size_t recordBound(std::int32_t opcode) {
    switch (opcode) {
        case effGetParameterProperties:
            return sizeof(VstParameterProperties);
        case effGetChunk:
            return sizeof(void*);
        default:
            return 0;
    }
}

}  // namespace testhost
