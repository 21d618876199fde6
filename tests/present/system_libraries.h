#pragma once

#include <dlfcn.h>

namespace tamrok {

// SDL unloads the X11, Vulkan and OpenGL libraries it opened when the video subsystem quits, so
// their own allocations (the Vulkan window surface's among them) would be reported as leaks of an
// unknown module. Kept loaded, the leak check knows them (tests/lsan.supp names them).
inline void keep_system_libraries_loaded() {
  static const bool kept = [] {
    for (const char* name :
         {"libX11.so.6",         "libXext.so.6",
          "libXcursor.so.1",     "libXi.so.6",
          "libXfixes.so.3",      "libXrandr.so.2",
          "libXrender.so.1",     "libXss.so.1",
          "libvulkan.so.1",      "libvulkan_lvp.so",
          "libvulkan_intel.so",  "libvulkan_intel_hasvk.so",
          "libvulkan_radeon.so", "libVkLayer_MESA_device_select.so",
          "libGL.so.1",          "libGLX.so.0",
          "libGLX_mesa.so.0",    "libGLdispatch.so.0",
          "libglapi.so.0",       "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
      dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    return true;
  }();
  (void)kept;
}

}  // namespace tamrok
