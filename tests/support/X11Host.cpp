// Platform spot (Linux): Xlib set up as a host sets it up for its plug-ins'
// windows. A plug-in's OpenGL context renders on a thread of its own, on the
// X connection its message thread uses too, which Xlib allows only once thread
// support is on; and X errors are reported, not fatal. Test programs that show
// OpenGL windows link this.

#if defined(__linux__)
#include <XErrors.h>

#if defined(KESTRANE_SOFTWARE_GL_DRIVER)
#include <dlfcn.h>
#endif

namespace
{
// Before main, so before any other Xlib call.
const bool xlibReady = []
{
    XInitThreads();
    XErrors::keepNonFatal();
    return true;
}();

#if defined(KESTRANE_SOFTWARE_GL_DRIVER)
// Sanitizer builds: LeakSanitizer names the frames of Mesa's software OpenGL
// driver only while the driver is loaded, and Mesa unloads it when the display
// closes, before the leak check at exit. A reference of our own keeps it loaded
// to the end, so that the driver's own leaks can be suppressed by its name.
[[maybe_unused]] void* const softwareGLDriver = dlopen (KESTRANE_SOFTWARE_GL_DRIVER, RTLD_NOW | RTLD_GLOBAL);
#endif
} // namespace
#endif
