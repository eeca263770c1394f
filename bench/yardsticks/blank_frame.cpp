// The yardstick of the game's cold start: the least a process can do to show a frame the way
// the game's screenshots do. It opens an off-screen SDL2 window with an OpenGL ES 3 context of
// the game's size on the same software driver, clears, reads the frame back and exits.
// bench_startup times the game against it, process against process.
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 540, kHeight = 960;  // the game's default screen

int Fail(const char* what) {
  std::fprintf(stderr, "blank_frame: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main() {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("no video");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window =
      SDL_CreateWindow("blank", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return Fail("no window");
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return Fail("no OpenGL ES 3 context");
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.98f, 0.78f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const int status = glGetError() == GL_NO_ERROR ? 0 : 1;
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
