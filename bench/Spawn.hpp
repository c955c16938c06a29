#pragma once
// Starting a program for a benchmark: its output thrown away, or read.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Starts args[0] (searched on PATH) with stdout and stderr on /dev/null; its pid, or 0.
inline pid_t SpawnQuiet(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&io);
    return pid;
}

// Runs self with one argument, its standard error thrown away; its standard output and, in use, its own
// resources (from wait4: this child's figures, not the largest of all children so far). Nothing when it
// could not start or did not exit with 0.
inline std::optional<std::string> RunChild(const char* self, std::string arg, rusage& use) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    std::string exe = self;
    char* args[] = {exe.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_adddup2(&io, fds[1], 1);
    posix_spawn_file_actions_addclose(&io, fds[0]);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, self, &io, nullptr, args, environ) == 0;
    posix_spawn_file_actions_destroy(&io);
    close(fds[1]);
    if (!spawned) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// This process's peak resident memory in KiB (VmHWM), 0 when unknown. A child reports its own: the
// maxrss that wait4 gives for a child started by posix_spawn carries the parent's peak over its exec,
// so after the parent's own work every child would show at least that.
inline double PeakResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    double kb = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

} // namespace bench
