#pragma once
// What a platform host provides: the window, its input, an audio output and a clock. The desktop's
// (SDL2) is the .cpp files beside this header; the browser's (emscripten's HTML5 API and Web Audio)
// is engine/host/web, built in their place by cmake/web.cmake. A new platform implements the same
// headers in a folder of its own:
//
//   window        GlWindow (GlWindow.hpp): opens a surface with a current OpenGL ES 3 context (or
//                 WebGL 2), sizes in window points and drawable pixels, Present, Finish, the display's
//                 refresh rate, and the context lost and made again; HostError when it cannot open.
//   input         WindowInput (WindowInput.hpp): Poll gives one WindowFrame from the events since the
//                 last call: the pointer held and where, the "Mouse X" axis, the keys pressed, the
//                 real frame time (at most kMaxFrameTime), the drawable size, the trips to the
//                 background and back, and whether the window was closed.
//   audio output  an AudioOutput (engine/audio/AudioOutput.hpp) pulling the mixer from its own
//                 thread or callback, and a static Attach(Audio&, Log&) that gives it to the audio
//                 service or logs why the game plays on silent: SdlAudioOutput here, WebAudioOutput
//                 in the browser.
//   clock         HostClock (HostClock.hpp), the FramePacer's steady clock, sleep and wait for the
//                 next event (one that never waits where the platform paces frames itself).
//
// The host uses engine floors 1-2 only (core, and audio for the mixer) and draws nothing: the app's
// Display (app/Display.hpp) pairs the window with the GL renderer (engine/render/gl), which needs only
// the window's context current; the app's RunLoop paces with the clock and its WindowPlayer reads the
// input. SDL, emscripten and GL stay inside the host's .cpp files.
#include "engine/audio/AudioOutput.hpp"
#include "engine/host/GlWindow.hpp"
#include "engine/host/HostClock.hpp"
#include "engine/host/WindowInput.hpp"
