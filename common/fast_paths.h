// Whether a stage may take its fast path, and how it hands over to it.
//
// Every step of a stage has a straightforward form, which makes each of its table accesses
// one by one through the accessors, and where it pays, a fast twin in a file of its own
// (combine.cpp and combine_fast.cpp, the twin named with _fast) that gives exactly the same
// output, the same table contents where they are read later, and the same high-water
// marks, overflows and growth reports. The call site hands over with
// fast_or_straightforward below. The reference build (JOL_REFERENCE) runs the
// straightforward forms only; it is what the fast forms are compared with.
//
// A fast form polls the keyboard less often than each step would. That changes nothing
// while no key is waiting (a key that arrives later is taken at some later poll either
// way), so the fast forms are used only then: keys that are already waiting, such as those
// of a file or pipe on standard input, are taken one per step exactly as the straightforward
// forms take them.
#pragma once
#include <cstdint>
#include <type_traits>

#include "common/keyboard.h"

#ifdef JOL_REFERENCE
inline constexpr bool reference_build = true;
#else
inline constexpr bool reference_build = false;
#endif

/// No key waiting and not the reference build.
inline bool fast_path_allowed() { return !reference_build && keyboard_quiet(); }

/// What a fast form did: all its work, or its work up to an overflow (where the
/// straightforward form would have stopped too), or nothing at all, when it does not apply
/// (the straightforward form must then do the work).
enum class fast_outcome { done, overflowed, not_taken };

/// One step of a stage: its fast form when the gate allows it and the form applies, else its
/// straightforward form. A straightforward form that stops on an overflow returns whether
/// it went to its end, and so does this (the fast form's outcome standing for it); one that
/// always goes to its end returns nothing, and neither does this.
template <class Fast, class Straightforward>
inline auto fast_or_straightforward(Fast fast, Straightforward straightforward) {
  fast_outcome outcome = fast_path_allowed() ? fast() : fast_outcome::not_taken;
  if constexpr (std::is_void_v<decltype(straightforward())>) {
    if (outcome == fast_outcome::not_taken) straightforward();
  } else {
    return outcome == fast_outcome::not_taken ? straightforward() : outcome == fast_outcome::done;
  }
}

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
