#include "store/region.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "store/raw.h"

namespace {
constexpr size_t huge_page = size_t(2) << 20;
size_t mapped_size(size_t bytes) { return (bytes + huge_page - 1) / huge_page * huge_page; }
}  // namespace

void* region_memory(size_t bytes) {
  if (bytes < region_mapped_bytes) {
    void* p = std::malloc(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  void* p = mmap(nullptr, mapped_size(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(p, mapped_size(bytes), MADV_HUGEPAGE);
#endif
  return p;
}

void region_memory_free(void* p, size_t bytes) {
  if (bytes < region_mapped_bytes)
    std::free(p);
  else
    munmap(p, mapped_size(bytes));
}

table_region copy_region(int t, uint32_t rows, uint32_t columns, region_words&& storage) {
  table_region region{t, rows, columns, std::move(storage)};
  region.words.clear();
  if (!within_limits(t, rows, columns)) return region;  // nothing to copy from
  region.words.reserve(size_t(rows) * columns);
  for (uint32_t r = 0; r < rows; ++r) {
    if (is_two_dimensional(t)) {
      const uint16_t* row = raw_row(t, r);
      region.words.insert(region.words.end(), row, row + columns);
    } else {
      region.words.push_back(raw_word(t, r));
    }
  }
  return region;
}

bool put_back(const table_region& region) {
  const int t = region.table;
  if (region.words.size() != size_t(region.rows) * region.columns || !within_limits(t, region.rows, region.columns))
    return false;
  for (uint32_t r = 0; r < region.rows; ++r) {
    if (is_two_dimensional(t))
      std::copy_n(region.words.begin() + ptrdiff_t(size_t(r) * region.columns), region.columns,
                  raw_row_for_write(t, r));
    else
      set_raw_word(t, r, region.words[r]);
  }
  return true;
}
