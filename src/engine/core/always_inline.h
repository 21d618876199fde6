#pragma once

// For the few small functions under the machine view's reads and writes (the machine's direct
// pages and RAM stores) and the harness's checks around every step: inlined, with the small
// library calls in their bodies (a container's size, a callback's test, an array's element), in
// the sanitized build. There the sanitizers' checks make each of them look several times too
// dear to inline, and a byte that translated code read or stored cost half a dozen calls, the
// bulk of a routine comparison's time. Other builds inline them by their own measure, and their
// code stays as the compiler chooses it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMROK_SANITIZED_BUILD 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TAMROK_SANITIZED_BUILD 1
#endif

#ifdef TAMROK_SANITIZED_BUILD
#define TAMROK_ALWAYS_INLINE [[gnu::always_inline, gnu::flatten]]
#else
#define TAMROK_ALWAYS_INLINE
#endif

// For the machine view's own accessors, the entry of every byte and word translated code reads
// or stores: in the sanitized build each is one call, whose body has the whole path below it
// flattened in (compiled once in each translation unit that uses it). Inlining that path at every
// access, as TAMROK_ALWAYS_INLINE does, made the translated routines' files three times dearer
// to compile for a few instructions a byte; a call a byte is still a sixth of what the path cost
// before it was flattened. Other builds inline them by their own measure.
#ifdef TAMROK_SANITIZED_BUILD
#define TAMROK_MEMORY_ACCESS [[gnu::noinline, gnu::flatten]]
#else
#define TAMROK_MEMORY_ACCESS
#endif
