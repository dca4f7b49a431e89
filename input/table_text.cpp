#include "input/table_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string kept;
bool loaded = false;
text_load first_result = text_load::ok;
int failure_errno = 0;

// Appends everything up to the end of the file; false on a read error. The bytes are read
// straight into the kept text (no stream, whose buffer would be a page more), a regular file's
// all at once: in one call once it gave all its size says and a read came back short of what
// it asked; anything else (a pipe, a terminal, a file of /proc, which gives its size as 0) up
// to the read that gives nothing.
bool read_all(int fd) {
  size_t step = size_t(1) << 16;
  size_t size = 0;  // of a regular file that tells it
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    size = size_t(st.st_size);
    step = size + 1;
  }
  for (;;) {
    const size_t have = kept.size();
    kept.resize(have + step);
    const ssize_t n = read(fd, kept.data() + have, step);
    kept.resize(have + (n > 0 ? size_t(n) : 0));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0 || (size > 0 && kept.size() >= size && size_t(n) < step)) return true;
  }
}

}  // namespace

text_load load_table_text(const char* name) {
  if (loaded) return first_result;
  if (std::strcmp(name, "-") == 0) return load_table_text_from(stdin);
  loaded = true;
  kept.clear();
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failure_errno = errno;
    return first_result = text_load::open_failed;
  }
  if (!read_all(fd)) {
    failure_errno = errno;
    close(fd);
    kept.clear();
    return first_result = text_load::read_failed;
  }
  if (close(fd) != 0) {
    failure_errno = errno;
    return first_result = text_load::close_failed;
  }
  return first_result = text_load::ok;
}

text_load load_table_text_from(std::FILE* stream) {
  if (loaded) return first_result;
  loaded = true;
  kept.clear();
  if (!read_all(fileno(stream))) {
    failure_errno = errno;
    kept.clear();
    return first_result = text_load::read_failed;
  }
  return first_result = text_load::ok;
}

int table_text_errno() { return failure_errno; }


bool table_text_loaded() { return loaded; }

const std::string& table_text() { return kept; }

void forget_table_text() {
  kept.clear();
  kept.shrink_to_fit();
  loaded = false;
  first_result = text_load::ok;
  failure_errno = 0;
}

size_t after_keyword(const std::string& text) {
  int matched = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == table_keyword[matched] && ++matched == table_keyword_length) return i + 1;
  return text.size();
}
