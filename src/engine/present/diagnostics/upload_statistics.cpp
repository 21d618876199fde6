#include "present/upload_work.h"
#include "sdl_ext/gpu_diagnostics.h"

namespace tamrok {

TamrokRendererUploadWork read_upload_work(SDL_Renderer* renderer) {
  TamrokRendererUploadWork work;
  // The global function of the same name, added to SDL's GPU renderer.
  ::TamrokRendererUploadWork(renderer, &work.bytes, &work.calls, &work.work);
  return work;
}

}  // namespace tamrok
