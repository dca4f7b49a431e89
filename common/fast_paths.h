// Whether a stage may take its fast path.
//
// Every stage has a straightforward form, which makes each of its table accesses one by
// one, and where it pays, a fast form that gives exactly the same output, the same table
// contents where they are read later, and the same high-water marks, overflows and growth
// reports. The reference build (JOL_REFERENCE) keeps the straightforward forms only; it is
// what the fast forms are compared with.
//
// A fast form polls the keyboard less often than each step would. That changes nothing
// while no key is waiting (a key that arrives later is taken at some later poll either
// way), so the fast forms are used only then: keys that are already waiting, such as those
// of a file or pipe on standard input, are taken one per step exactly as the straightforward
// forms take them.
#pragma once
#include <cstdint>

#include "common/keyboard.h"

#ifdef JOL_REFERENCE
inline constexpr bool reference_build = true;
#else
inline constexpr bool reference_build = false;
#endif

/// No key waiting and not the reference build.
bool fast_path_allowed();

/// What a fast form did: all its work, or its work up to an overflow (where the
/// straightforward form would have stopped too), or nothing at all, when it does not apply
/// (the straightforward form must then do the work).
enum class fast_outcome { done, overflowed, not_taken };

/// Polls the keyboard on every 4096th call: the fast forms run only while no key is waiting,
/// and a key that comes later is taken a little later.
struct occasional_poll {
  uint32_t left = 0;
  void operator()() {
    if (left-- == 0) {
      left = 4095;
      poll_quit_key();
    }
  }
};
