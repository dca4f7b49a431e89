#include "input/cell_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "input/reader.h"

namespace {

struct scanned {
  bool closed = false;
  size_t at = 0;
  std::vector<int> cells;
  bool operator==(const scanned&) const = default;
};

int8_t cell_table[256];
const int8_t* cells_of(bool open_analysis) {
  for (int ch = 0; ch < 256; ++ch) cell_table[ch] = int8_t(cell_value(ch, open_analysis));
  return cell_table;
}

// A scan from `at`, taking at most `most` cells.
scanned scan(const std::string& text, size_t at, unsigned char closing, size_t most, bool by_character) {
  scanned s;
  s.at = at;
  const int8_t* table = cells_of(false);
  auto cell = [&](int v) {
    if (s.cells.size() == most) return false;
    s.cells.push_back(v);
    return true;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  s.closed = by_character ? cell_scan_detail::scan_cells_by_character(bytes, s.at, text.size(), closing, table, cell)
                          : scan_cells(bytes, s.at, text.size(), closing, table, cell);
  return s;
}

TEST(CellScan, FindsTheCellsOfAPartUpToItsClosingCharacter) {
  struct example {
    std::string text;
    unsigned char closing;
    size_t most;
    scanned expected;
  };
  const int dash = cell_value('c', false), dont_care = cell_value('x', false);
  const example examples[] = {
      {"0, 1, x, c] -> [1];", ']', 99, {true, 11, {0, 1, dont_care, dash}}},
      {"L, l, H, h, X, .X., C, 2];", ']', 99, {true, 25, {0, 0, 1, 1}}},
      // The closing character in a later block of sixteen, cells on both sides of the seam.
      {"0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1]", ']', 99, {true, 35, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1}}},
      // Cells after the closing character in the same block are not taken.
      {"1, 0; 1, 1, 1, 1, 1, 1, 1, 1, 1", ';', 99, {true, 5, {1, 0}}},
      // No closing character: to the end of the text (the last characters one by one).
      {"1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1", ']', 99, {false, 31, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}}},
      // Stopped by the sink: on the cell it refused, which is not taken.
      {"1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1]", ']', 7, {false, 21, {1, 0, 1, 0, 1, 0, 1}}},
      // Bytes above 0x7F (a CP932 pair among them) are no cells.
      {"\x81\x7C\xB1 0 \xE0\x30 1]", ']', 99, {true, 11, {0, 0, 1}}},
      {"]", ']', 99, {true, 1, {}}},
      {"", ']', 99, {false, 0, {}}},
  };
  for (const example& e : examples) {
    EXPECT_EQ(scan(e.text, 0, e.closing, e.most, false), e.expected) << e.text;
    EXPECT_EQ(scan(e.text, 0, e.closing, e.most, true), e.expected) << e.text;
  }
}

TEST(CellScan, TakesTheSameCellsAsTheCharacterByCharacterScan) {
  const std::string alphabet = "01LlHhcxX.,; ]\n\t-[>\x80\xff";
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 70, ' ');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    const unsigned char closing = random() % 2 ? ']' : ';';
    const size_t most = random() % 4 == 0 ? random() % 8 : 99;
    ASSERT_EQ(scan(text, at, closing, most, false), scan(text, at, closing, most, true))
        << "text \"" << text << "\" from " << at;
  }
}

TEST(CellScan, KnowsEveryCellCharacterOfTheReader) {
  // The blocks of sixteen look for these eight characters only.
  const std::string cells = "01LlHhcx";
  for (int ch = 0; ch < 256; ++ch)
    for (bool open_analysis : {false, true})
      EXPECT_EQ(cell_value(ch, open_analysis) >= 0, ch != 0 && cells.find(char(ch)) != std::string::npos) << ch;
}

}  // namespace

TEST(FindCharacter, FindsTheFirstOneFromWhereItStartsWithinBlocksAndPastThem) {
  // The character at each place around the blocks of sixteen, from each start, in texts of
  // every length up to three blocks; other characters equal to it only in their low bits.
  for (size_t n = 0; n <= 48; ++n)
    for (size_t place = 0; place <= n; ++place)
      for (size_t from = 0; from <= n; from += 5) {
        std::string text(n, char('[' ^ 0x40));
        if (place < n) text[place] = '[';
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const size_t want = place < n && place >= from ? place : n;
        ASSERT_EQ(find_character(bytes, from, n, '['), want) << "n " << n << " place " << place << " from " << from;
      }
}
