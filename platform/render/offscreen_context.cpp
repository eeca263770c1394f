#include "platform/render/offscreen_context.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

// Whether AddressSanitizer (and with it the leak check at exit) is built in: GCC says so with
// a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define INK_UNDER_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INK_UNDER_SANITIZERS 1
#endif
#endif
#ifndef INK_UNDER_SANITIZERS
#define INK_UNDER_SANITIZERS 0
#endif

namespace ink {

Result<std::unique_ptr<OffscreenContext>> OffscreenContext::Create() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") != 0) {
      return Failure{std::string("SDL's video already runs on the \"") + (driver ? driver : "?") +
                     "\" driver; an off-screen context needs the \"offscreen\" one"};
    }
  }
  // Software rendering unless the caller asked otherwise: a machine without a GPU (CI)
  // still gets a context, and pixels read back are the same everywhere.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
#if INK_UNDER_SANITIZERS
  // No shader cache on disk and rasterising on the calling thread: the cache's writer thread
  // and the pool of idle rasteriser threads (one per core), alive at exit, are what the leak
  // check's stop-the-world trips over. Players and release runs keep both (tests turn the
  // cache off from their environment, so they leave nothing in the user's cache folder).
  // Forced, whatever the environment asks.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  setenv("LP_NUM_THREADS", "0", 1);
#endif
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return Failure{std::string("SDL's offscreen video driver did not start: ") + SDL_GetError()};
  }
  // Loaded once more than the window needs, so the GL library stays for the rest of the
  // process: Mesa's driver is slow to load again for the next context, and its one-time
  // allocations read as leaks at exit (to the sanitizers) once it has been unloaded.
  static const bool kLibraryLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  if (!kLibraryLoaded) {
    return Failure{std::string("no OpenGL library for the offscreen driver: ") + SDL_GetError()};
  }
  std::unique_ptr<OffscreenContext> made(new OffscreenContext);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window =
      SDL_CreateWindow("inkcover", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  made->window_ = window;
  if (!window) {
    return Failure{std::string("no off-screen window: ") + SDL_GetError()};
  }
  made->context_ = SDL_GL_CreateContext(window);
  if (!made->context_) {
    return Failure{std::string("no OpenGL ES 3.0 context off-screen: ") + SDL_GetError()};
  }
  return made;
}

// SDL's video stays up, and with it the GL library (see Create).
OffscreenContext::~OffscreenContext() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

std::string OffscreenContext::RendererName() const {
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace ink
