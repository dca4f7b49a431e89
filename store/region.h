// A copy of part of a table, kept across attempts and put back into a later layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// Memory for the copies: a large one is mapped on its own in pages of 2 MB where the host
/// has them (the copies of a large run take tens of megabytes, and each small page would
/// cost a fault when it is first written).
template <class T>
struct region_allocator {
  using value_type = T;
  region_allocator() = default;
  template <class U>
  region_allocator(const region_allocator<U>&) {}
  T* allocate(size_t n);
  void deallocate(T* p, size_t n);
  template <class U>
  bool operator==(const region_allocator<U>&) const { return true; }
};

/// Bytes from which a copy's memory is mapped on its own.
inline constexpr size_t region_mapped_bytes = size_t(1) << 20;
void* region_memory(size_t bytes);
void region_memory_free(void* p, size_t bytes);

template <class T>
T* region_allocator<T>::allocate(size_t n) {
  return static_cast<T*>(region_memory(n * sizeof(T)));
}
template <class T>
void region_allocator<T>::deallocate(T* p, size_t n) {
  region_memory_free(p, n * sizeof(T));
}

using region_words = std::vector<uint16_t, region_allocator<uint16_t>>;

struct table_region {
  int table = 0;
  uint32_t rows = 0;     // rows 0 .. rows - 1 (the elements of a one-dimensional table)
  uint32_t columns = 0;  // columns 0 .. columns - 1 (1 for a one-dimensional table)
  region_words words;
};

/// The elements of rows 0 .. rows - 1 and columns 0 .. columns - 1 of word table t (or of a
/// one-dimensional word table with columns 1), as the layout in force holds them; storage is
/// memory to hold them in (its contents are dropped).
table_region copy_region(int t, uint32_t rows, uint32_t columns = 1, region_words&& storage = {});

/// Writes the copy into the layout in force, the marks left alone. False (nothing written)
/// when the layout does not hold the region.
bool put_back(const table_region& region);
