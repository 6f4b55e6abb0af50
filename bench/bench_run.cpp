// Runs one program once in a data set's folder and prints its wall time, its
// peak resident memory (the child's own, from wait4), its exit status and the
// processor time it used (user + system, less disturbed than wall time when
// other work shares the machine):
//
//   bench_run FOLDER STDOUT_FILE PROGRAM [ARGUMENTS...]
//   -> "<wall seconds> <peak RSS in KiB> <exit status> <cpu seconds>"
//
// Kept small, so that the memory the child has before it execs (a copy of
// this program's) stays far below what is measured.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_run FOLDER STDOUT_FILE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const char* folder = argv[1];
    const char* stdout_file = argv[2];
    char** command = argv + 3;

    double start = seconds_now();
    pid_t child = fork();
    if (child < 0) {
        std::perror("bench_run: fork");
        return 2;
    }
    if (child == 0) {
        int out = open(stdout_file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (chdir(folder) != 0 || out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
        close(out);
        execvp(command[0], command);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("bench_run: wait4");
            return 2;
        }
    }
    double elapsed = seconds_now() - start;
    int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    std::printf("%.6f %ld %d %.6f\n", elapsed, usage.ru_maxrss, exit_status, cpu);
    return 0;
}
