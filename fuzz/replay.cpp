// Bytes as a replay file, read through the executable's replay reader from a
// memory file. A bad file must end in a ReplayError naming the file and line;
// a good one must read back the same from the lines it would be written as.
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "app/ReplayFormat.hpp"
#include "app/ReplayReader.hpp"
#include "fuzz/Fault.hpp"

using fuzz::Fault;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("replay", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        Fault("cannot write the memory file");

    try {
        app::ReplayReader reader(path);
        const app::ReplayHeader header = app::ParseHeader(app::FormatHeader(reader.Header()));
        if (header.seed != reader.Header().seed || header.scene != reader.Header().scene)
            Fault("header does not read back: " + app::FormatHeader(reader.Header()));
        for (uint64_t frame = 1; frame <= reader.FrameCount(); ++frame) {
            const app::FrameSample sample = *reader.Next(frame);
            const std::string line = app::FormatFrame(sample);
            if (!(app::ParseFrame(line) == sample)) Fault("frame does not read back: " + line);
        }
        if (reader.Next(reader.FrameCount() + 1)) Fault("a frame past the end");
    } catch (const app::ReplayError& e) {
        if (std::string(e.what()).rfind(path + ":", 0) != 0)
            Fault("replay error without its file: " + std::string(e.what()));
    }
    return 0;
}
