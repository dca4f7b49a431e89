#include "input/reader.h"
#include "input/table_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "common/options.h"
#include "store/access.h"
#include "tests/unit_support.h"

namespace {

int read_file_named(const std::string& path) {
  std::string name = path;
  char program[] = "jol";
  char* argv[] = {program, name.data(), nullptr};
  forget_table_text();  // a new file each time
  return read_truth_table(argv);
}

std::string temp_file(const std::string& bytes) {
  char name[] = "/tmp/jol_reader_XXXXXX";
  int fd = mkstemp(name);
  std::FILE* f = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return name;
}

TEST(Reader, SurvivesAnyBytes) {
  std::mt19937 rng(7);
  // Bytes biased towards the ones the reader acts on, so that headers and vectors occur.
  const std::string interesting = "test_vectors([],;]x01cLlHh \n\t-> X";
  for (int trial = 0; trial < 400; ++trial) {
    fresh_store();
    // Small limits, so that cells pass them and the tables grow during the reading.
    limit_x[26] = limit_x[27] = 2;
    limit_y[26] = limit_y[27] = 3;
    compute_layout();
    option_flags = trial % 2 ? opt_open | opt_quine_list : opt_quine_list;
    std::string bytes = trial % 3 == 0 ? "test_vectors (" : "";
    size_t length = rng() % 3000;
    for (size_t i = 0; i < length; ++i)
      bytes += rng() % 4 ? interesting[rng() % interesting.size()] : char(rng() % 256);
    std::string path = temp_file(bytes);
    int result = 0;
    std::string out = capture_stdout([&] { result = read_file_named(path); });
    std::remove(path.c_str());
    ASSERT_TRUE(result == 0 || out.find("too many names") != std::string::npos) << "trial " << trial;
    ASSERT_GE(count_in, 1);
    ASSERT_GE(count_out, 1);
    ASSERT_LE(count_in, name_slots);
    for (int i = 0; i < name_slots; ++i) ASSERT_LT(std::strlen(input_names[i]), size_t(name_size));
  }
}

TEST(Reader, NamesAreCutAndListsOfMoreThanTwoHundredRefused) {
  fresh_store();
  std::string names;
  for (int i = 0; i < 200; ++i) names += (i ? "," : "") + std::string(30, char('a' + i % 26));
  std::string path = temp_file("test_vectors ([" + names + "] -> [y])");
  EXPECT_EQ(read_file_named(path), 0);
  EXPECT_EQ(count_in, 200);
  EXPECT_EQ(std::string(input_names[199]), std::string(19, char('a' + 199 % 26)));
  EXPECT_EQ(name_bytes_written(input_names), size_t(199 * name_size + 19));
  EXPECT_EQ(name_bytes_written(output_names), size_t(1));
  std::remove(path.c_str());

  path = temp_file("test_vectors ([" + names + ",z] -> [y])");
  int result = 0;
  std::string out = capture_stdout([&] { result = read_file_named(path); });
  EXPECT_EQ(result, 1);
  EXPECT_NE(out.find("too many names"), std::string::npos);
  std::remove(path.c_str());
}

// What a reading wrote of the name lists runs to the last character of their last name: an
// empty name before it counts, the zero bytes after it do not.
TEST(Reader, TheNamesWrittenEndWithTheLastName) {
  fresh_store();
  std::string path = temp_file("test_vectors ([a, , c] -> [y, zz, ])");
  EXPECT_EQ(read_file_named(path), 0);
  EXPECT_EQ(name_bytes_written(input_names), size_t(2 * name_size + 1));
  EXPECT_EQ(name_bytes_written(output_names), size_t(name_size + 2));
  std::remove(path.c_str());
}

TEST(Reader, DirectoryOrUnreadableFileIsAReadError) {
  fresh_store();
  int result = 0;
  std::string out = capture_stdout([&] { result = read_file_named("/tmp"); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, "read open err !!\n");
  out = capture_stdout([&] { result = read_file_named("/nonexistent/t.tt"); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, "read open err !!\n");
}

TEST(Reader, CellsBeyondTheLimitsGrowThemAndReadingGoesOn) {
  fresh_store();
  std::string text = "test_vectors ([a] -> [y])\n";
  for (int i = 0; i < 150; ++i) text += "[1] -> [1];\n";
  std::string path = temp_file(text);
  std::string out = capture_stdout([&] { EXPECT_EQ(read_file_named(path), 0); });
  std::remove(path.c_str());
  EXPECT_EQ(out, ".");  // DB26 passes row 100; DB27 holds 200 rows
  EXPECT_EQ(count_logic, 150);
  EXPECT_EQ(overflow_flag, 1);
  EXPECT_EQ(limit_y[26], 202u);
  EXPECT_EQ(limit_y[27], 200u);
  EXPECT_EQ(y_used[27], 149u);
}

}  // namespace

namespace {

TEST(HostReader, KeepsEachVectorAsWideAsItsNames) {
  fresh_store();
  // The second vector gives one input cell too few and one output cell too many; the last
  // vector is not closed by ";" and does not count.
  std::string path = temp_file(
      "test_vectors ([a, b, c] -> [y, z])\n[0, 1, x] -> [1, 0];\n[1, c] -> [h, L, 1];\n[1, 1, 1] -> [1, 1]");
  std::string name = path;
  char program[] = "jol";
  char* argv[] = {program, name.data(), nullptr};
  host_table t;
  forget_table_text();
  EXPECT_EQ(read_truth_table_to_host(argv, t, true), 0);
  EXPECT_EQ(t.inputs, 3);
  EXPECT_EQ(t.outputs, 2);
  EXPECT_EQ(t.vectors, 2);
  EXPECT_EQ(t.in, (std::vector<uint8_t>{0, 1, dash, 1, dash, 0}));
  EXPECT_EQ(t.out, (std::vector<uint8_t>{1, 0, 1, 0}));
  EXPECT_EQ(std::string(input_names[2]), "c");
  EXPECT_EQ(std::string(output_names[1]), "z");
  forget_table_text();
  EXPECT_EQ(read_truth_table_to_host(argv, t, false), 0);
  EXPECT_EQ(t.in[2], dont_care);
  EXPECT_EQ(reader_end_state, 8);
  std::remove(path.c_str());
  EXPECT_EQ(y_used[26], 0u);  // the store is not touched
  EXPECT_EQ(x_used[26], 0u);
}

}  // namespace
