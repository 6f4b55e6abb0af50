/* The cost of a run's system calls alone, to measure station_means against:
 * the same files opened, checked, read and closed in the same order, the
 * same console listing and result files of the same sizes written through
 * the same 64 KiB buffer, renamed into place as station_means puts them,
 * and nothing parsed. The station list is split at
 * whitespace only to name the data files; every station data file is read
 * whole in both passes.
 *
 *   bench_syscall_floor MEANS_BYTES REPORT_BYTES
 *
 * run in a data set's folder, with the sizes of the m_out.dat and
 * info_out.dat that station_means writes there. */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { BufferSize = 1 << 16 };

static char read_buffer[BufferSize];
static char write_buffer[BufferSize];

/* Checks and reads an open file whole, then closes it; a read that comes
 * back short once the file's size is taken ends it, as in station_means. */
static void read_and_close(int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0) {
        long long taken = 0;
        for (;;) {
            ssize_t got = read(fd, read_buffer, BufferSize);
            if (got <= 0) break;
            taken += got;
            if (got < BufferSize && st.st_size > 0 && taken >= st.st_size) break;
        }
    }
    close(fd);
}

/* A result is written under a temporary name beside the old file, which
 * is first opened and checked as station_means does, and renamed over it at
 * the end of the run with the stopping signals held back. */
static int create_file(const char* name, char* temporary, size_t room) {
    int old = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    int had_old = old >= 0 && fstat(old, &st) == 0;
    snprintf(temporary, room, "%s.station_means-temporary-%ld-0", name, (long)getpid());
    int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, had_old ? 0600 : 0666);
    if (fd >= 0 && had_old) fchmod(fd, st.st_mode & 07777);
    if (old >= 0) close(old);
    return fd;
}

static void rename_results(const char* report, const char* means) {
    sigset_t stopping, before;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopping, &before);
    rename(report, "info_out.dat");
    rename(means, "m_out.dat");
    sigprocmask(SIG_SETMASK, &before, NULL);
}

/* Writes `size` bytes, 64 KiB at a time, then closes the file. */
static void write_and_close(int fd, long long size) {
    while (size > 0) {
        size_t n = size < BufferSize ? (size_t)size : BufferSize;
        if (write(fd, write_buffer, n) != (ssize_t)n) break;
        size -= (long long)n;
    }
    close(fd);
}

static int is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/* The station list's text; `listing` names the data files on the console as pass 1
 * reaches them. */
static void station_pass(const char* list, size_t length, int listing) {
    size_t at = 0;
    int token = 0;
    char name[300];
    while (at < length) {
        while (at < length && is_blank(list[at])) ++at;
        size_t start = at;
        while (at < length && !is_blank(list[at])) ++at;
        if (at == start) break;
        if (token++ % 4 != 0 || at - start > 256) continue;
        int n = snprintf(name, sizeof name, "t%.*sr.dat", (int)(at - start), list + start);
        int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (listing) {
            name[n] = '\r';
            name[n + 1] = '\n';
            if (write(1, name, (size_t)n + 2) < 0) { /* the listing is informational */ }
            name[n] = '\0';
        }
        if (fd >= 0) read_and_close(fd);
    }
}

/* The station list read 64 KiB at a time, as station_means reads it, but
 * kept whole: the floor splits it after the file is closed. */
static char* list_text;
static size_t list_room;

static size_t read_list(void) {
    int fd = open("tabl.dat", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t length = 0;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        for (;;) {
            if (list_room - length < BufferSize) {
                list_room = list_room * 2 + BufferSize;
                list_text = realloc(list_text, list_room);
                if (!list_text) exit(3);
            }
            ssize_t got = read(fd, list_text + length, BufferSize);
            if (got <= 0) break;
            length += (size_t)got;
            if (got < BufferSize && st.st_size > 0 && (long long)length >= st.st_size) break;
        }
    }
    close(fd);
    return length;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: bench_syscall_floor MEANS_BYTES REPORT_BYTES\n", stderr);
        return 2;
    }
    long long means_bytes = atoll(argv[1]);
    long long report_bytes = atoll(argv[2]);
    int info = open("info.dat", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (info >= 0) read_and_close(info);

    size_t length = read_list();
    station_pass(list_text, length, 1);
    char report_name[64], means_name[64];
    int report = create_file("info_out.dat", report_name, sizeof report_name);
    if (report >= 0) write_and_close(report, report_bytes);

    /* Created before pass 2 reads the station list, as station_means does. */
    int means = create_file("m_out.dat", means_name, sizeof means_name);
    length = read_list();
    station_pass(list_text, length, 0);
    if (means >= 0) write_and_close(means, means_bytes);
    rename_results(report_name, means_name);
    return 0;
}
