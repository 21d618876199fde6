#pragma once

// Start-up drawing that makes SDL's GPU renderer build its graphics pipelines before the first
// frame. The renderer builds one the first time a combination of shader, blend mode, primitive
// and target format is drawn; a frame that met a new one would stall on its creation. Both
// functions draw every combination the frames use into 2x2 scratch targets and read them back
// (so the GPU work completes inside start-up), and leave the renderer as they found it.
// With a legacy renderer (no GPU device) both do nothing and return true. They never log.

#include <cstddef>

struct SDL_Renderer;
struct SDL_GPURenderState;

namespace tamrok {

// SDL's own shaders: untextured triangles, lines, and textured quads from 32-bit XRGB and ARGB
// textures, with seven blend modes, into 32-bit XRGB and ABGR targets. A false result rejects
// the GPU renderer.
bool warm_gpu_defaults(SDL_Renderer* renderer);

// One custom render state (null: SDL's default textured shader) with the blend modes of its
// pass: none, blend, modulate and "blend colour, keep alpha" into XRGB and ABGR targets, or
// with `wide` only "maximum" into a half-float RGBA target. `uniforms` (size bytes) go to
// fragment uniform slot 0 before each draw when a state is given and `size` is not zero.
bool warm_gpu_state(SDL_Renderer* renderer, SDL_GPURenderState* state, const void* uniforms,
                    std::size_t size, bool wide);

}  // namespace tamrok
