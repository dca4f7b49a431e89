// Reading an output's function off the table.
//
// Each vector is one cube of the inputs (its x and c cells stand for both values), taken
// once for all outputs; an output's function is the union of the cubes of the vectors that
// make it 1, set into its bitset a word pattern at a time.
#include "exact/on_set.h"

std::vector<cube> vector_cubes(const host_table& table) {
  const int n = table.inputs;
  std::vector<cube> cubes(size_t(table.vectors));
  for (int32_t r = 0; r < table.vectors; ++r) {
    cube c;
    for (int i = 0; i < n; ++i) {
      const uint8_t cell = table.in[size_t(r) * size_t(n) + size_t(i)];
      const int b = n - 1 - i;
      if (cell == dash || cell == dont_care)
        c.dash |= uint16_t(1u << b);
      else if (cell == 1)
        c.value |= uint16_t(1u << b);
    }
    cubes[size_t(r)] = c;
  }
  return cubes;
}

std::vector<uint64_t> output_on_set(const host_table& table, const std::vector<cube>& cubes, int32_t o) {
  const int n = table.inputs;
  std::vector<uint64_t> on(bitset_words(n), 0);
  for (int32_t r = 0; r < table.vectors; ++r) {
    if (table.out[size_t(r) * size_t(table.outputs) + size_t(o)] != 1) continue;
    const cube c = cubes[size_t(r)];
    const uint64_t pattern = cube_word_pattern(c, n);
    for_each_cube_word(c, n, [&](size_t w) { on[w] |= pattern; });
  }
  return on;
}
