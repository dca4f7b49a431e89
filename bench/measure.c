/* Runs one command and reports its wall time and peak memory.
 *
 *   measure TIMEOUT_S CPU STDIN STDOUT STDERR COMMAND [ARG...]
 *
 * The command runs with standard input, output and error redirected to the three files,
 * pinned to processor CPU (-1: not pinned), and is killed after TIMEOUT_S seconds. On its
 * own standard output measure prints one line:
 *
 *   wall_seconds max_rss_kb status timed_out cpu_seconds
 *
 * status is the exit status, or 128 + the signal number; cpu_seconds is the command's user and
 * system time, all its threads together. The peak memory comes from wait4
 * in this small process: measuring from a big parent (a Python interpreter) would count
 * the parent's pages, which a child keeps until its exec.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t child = 0;
static volatile sig_atomic_t timed_out = 0;

static void on_alarm(int sig) {
  (void)sig;
  timed_out = 1;
  if (child > 0) kill(child, SIGKILL);
}

static int redirect(const char* path, int fd, int flags) {
  int f = open(path, flags, 0644);
  if (f < 0) return -1;
  if (dup2(f, fd) < 0) return -1;
  close(f);
  return 0;
}

int main(int argc, char** argv) {
  /* Ends with the script that started it, and so does the command. */
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (argc < 7) {
    fprintf(stderr, "usage: measure TIMEOUT_S CPU STDIN STDOUT STDERR COMMAND [ARG...]\n");
    return 2;
  }
  double limit = atof(argv[1]);
  int cpu = atoi(argv[2]);
  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    return 2;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    if (redirect(argv[3], 0, O_RDONLY) || redirect(argv[4], 1, O_WRONLY | O_CREAT | O_TRUNC) ||
        redirect(argv[5], 2, O_WRONLY | O_CREAT | O_TRUNC)) {
      perror("redirect");
      _exit(126);
    }
    execvp(argv[6], argv + 6);
    perror("exec");
    _exit(127);
  }
  child = pid;
  struct sigaction sa = {0};
  sa.sa_handler = on_alarm;
  sigaction(SIGALRM, &sa, NULL);
  if (limit > 0) {
    struct itimerval it = {{0, 0}, {(long)limit, (long)((limit - (long)limit) * 1e6)}};
    setitimer(ITIMER_REAL, &it, NULL);
  }
  int st = 0;
  struct rusage ru;
  while (wait4(pid, &st, 0, &ru) < 0) {
    if (errno != EINTR) {
      perror("wait4");
      return 2;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  double wall = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
  int status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  double cpu_s = (double)(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  printf("%.6f %ld %d %d %.6f\n", wall, (long)ru.ru_maxrss, status, (int)timed_out, cpu_s);
  return 0;
}
