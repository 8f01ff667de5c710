// The mark of every function a host calls, in either format (through the
// AEffect, an LV2 descriptor or by name).
#pragma once

// A 32-bit host may call with the stack aligned to 4 bytes only (all the
// i386 System V ABI once asked for), while the plug-in, built for SSE2,
// keeps doubles and vectors on the stack with aligned moves: each entry
// point realigns the stack first (a few instructions per call). x86-64
// hosts must keep it aligned; the entry points realign there too, so a
// faulty host still cannot crash the plug-in.
#define ORLAVEX_HOST_ENTRY __attribute__((force_align_arg_pointer))
