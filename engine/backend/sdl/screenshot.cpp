/*
 * Draws one frame through SceneRenderer with a software renderer on a memory surface and saves
 * that surface as a PNG; a failed step skips those after it, and one shared end logs the error and
 * frees what was made.
 */
#include "engine/backend/sdl/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/backend/sdl/scene_renderer.h"
#include "engine/display/content.h"
#include "engine/system/log.h"

namespace eng::sdl {

bool renderScreenshot(const std::string& path) {
    int w = std::clamp(eng::display().pixelWidth(), 1, 8192);
    int h = std::clamp(eng::display().pixelHeight(), 1, 8192);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    bool ok = false;
    if (r) {
        {
            // Scoped so that the scene's textures go before their renderer.
            SceneRenderer scene(r);
            scene.drawFrame(FrameState{});
            SDL_RenderFlush(r);
        }
        ok = IMG_SavePNG(surface, path.c_str()) == 0;
    }
    if (!ok) eng::logError("screenshot: cannot write " + path + ": " + SDL_GetError());
    if (r) SDL_DestroyRenderer(r);
    if (surface) SDL_FreeSurface(surface);
    return ok;
}

}  // namespace eng::sdl
