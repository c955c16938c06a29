#pragma once
// Starting a program for a benchmark, its output thrown away.
#include <fcntl.h>
#include <spawn.h>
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

} // namespace bench
