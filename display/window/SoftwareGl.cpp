/*
 * Asks the renderer's OpenGL driver for its name and searches it for known software rasterisers; a
 * failed query counts as no.
 */
#include "display/window/SoftwareGl.h"

#include <SDL_opengl.h>

#include <string_view>

namespace ornament {

bool onSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  // The prefix also admits SDL's opengles and opengles2; other renderers leave here, before OpenGL
  // is asked anything.
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
  if (!name) return false;
  const std::string_view rasteriser(name);
  for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (rasteriser.find(software) != std::string_view::npos) return true;
  return false;
}

}  // namespace ornament
