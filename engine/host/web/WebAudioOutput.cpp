/*
 * Plays the mixer through a script processor node: its callback has the mixer fill a block in the
 * module's memory, then copies that into the browser's buffer. The C++ object keeps only an
 * integer handle to the context, node, block and listener, which sit in a table on Module until
 * they are closed. The node holds the mixer as a bare pointer, so the mixer must outlive the
 * output.
 */
#include "engine/host/web/WebAudioOutput.hpp"

#include <emscripten/emscripten.h>

#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"

namespace engine {

namespace {

// About 43 ms at 48 kHz: the page's thread also draws, and a block it is late for is heard as a gap.
constexpr int kBlockFrames = 2048;

} // namespace

// The JavaScript below calls this by its exported name, so it needs C linkage and must survive the
// linker's removal of unused functions.
extern "C" EMSCRIPTEN_KEEPALIVE void snakedash_audio_pull(Mixer* mixer, float* out, int frames) {
    mixer->Mix(out, frames);
}

// clang-format off
EM_JS(int, snakedash_audio_open, (int rate, int frames, Mixer* mixer), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    let context;
    try { context = new Context({sampleRate: rate}); } catch (e) { return 0; }
    const node = context.createScriptProcessor(frames, 0, 1);
    const block = _malloc(frames * 4);
    node.onaudioprocess = (e) => {
        const out = e.outputBuffer.getChannelData(0);
        Module._snakedash_audio_pull(mixer, block, out.length);
        out.set(HEAPF32.subarray(block >> 2, (block >> 2) + out.length));
    };
    node.connect(context.destination);
    const unmute = () => { if (context.state !== "running") context.resume(); };
    for (const type of ["touchend", "mousedown", "keydown"]) document.addEventListener(type, unmute, true);
    Module.snakedashAudio = Module.snakedashAudio || [null];
    Module.snakedashAudio.push({context, node, block, unmute});
    return Module.snakedashAudio.length - 1;
});

// The handler is cleared before the block is freed, so no later callback can write into it. The
// slot becomes null instead of being removed, which keeps the other handles' indexes valid.
EM_JS(void, snakedash_audio_close, (int handle), {
    const a = Module.snakedashAudio[handle];
    for (const type of ["touchend", "mousedown", "keydown"]) document.removeEventListener(type, a.unmute, true);
    a.node.onaudioprocess = null;
    a.node.disconnect();
    a.context.close();
    _free(a.block);
    Module.snakedashAudio[handle] = null;
});
// clang-format on

std::unique_ptr<WebAudioOutput> WebAudioOutput::Open(Mixer& mixer) {
    const int handle = snakedash_audio_open(mixer.SampleRate(), kBlockFrames, &mixer);
    // The table starts with a null in slot 0, so real handles begin at 1 and 0 can mean failure.
    if (handle == 0) return nullptr;
    return std::unique_ptr<WebAudioOutput>(
        new WebAudioOutput(handle, "Web Audio, " + std::to_string(mixer.SampleRate()) + " Hz"));
}

void WebAudioOutput::Attach(Audio& audio, Log& log) {
    std::unique_ptr<WebAudioOutput> output = Open(audio.GetMixer());
    if (!output) log.Info("Audio: no sound device (this browser has no Web Audio); playing silent");
    audio.SetOutput(std::move(output));
}

WebAudioOutput::~WebAudioOutput() {
    snakedash_audio_close(handle_);
}

} // namespace engine
