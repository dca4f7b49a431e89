// The combination generator, as a depth-first descent over the positions 1 .. n (position
// j stands for mask bit j - 1): at each depth the position is first left 0, then set, and a
// branch stops descending once it holds k ones or has left n - k positions at 0; the rest
// of the positions are then filled with 0 or 1 so that the mask has exactly k ones.
//
// This file holds the straightforward form, each table access through its accessor;
// combinations_fast.cpp holds its fast twin.
#include "minimise/combinations.h"

#include "store/access.h"

uint32_t combination_count = 0;

void make_combinations(int32_t n, int32_t k) {
  int32_t d = 0;
  db23_put(0, 0);
  int32_t s = 0;
  db24_put(0, 0);
  uint32_t i = 0;
  do {
    while (int32_t(db23_get(d)) < k && d - int32_t(db23_get(d)) < n - k) {
      ++d;
      ++s;
      db25_put(d, 0);
      db23_put(d, db23_get(d - 1));
      db24_put(s, uint16_t(d));
    }
    uint16_t fill = int32_t(db23_get(d)) == k ? 0 : 1;
    for (int32_t j = d + 1; j <= n; ++j) db25_put(j, fill);
    uint32_t mask = 0;
    uint32_t weight = 1;
    for (int32_t j = 1; j <= n; ++j, weight <<= 1) mask += db25_get(j) * weight;
    db07_put(i++, mask);
    d = db24_get(s);
    if (s != 0) --s;
    db25_put(d, 1);
    db23_put(d, uint16_t(db23_get(d) + 1));
  } while (d != 0);
  combination_count = i;
}
