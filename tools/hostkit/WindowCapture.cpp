#include "WindowCapture.h"

#if JUCE_LINUX
// Platform spot (Linux): read the window back from the X server.
#include "XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// The position of a colour channel given by its mask in an XImage pixel.
struct Channel
{
    explicit Channel (unsigned long m) noexcept
        : mask (m)
    {
        while (m != 0 && (m & 1) == 0)
        {
            m >>= 1;
            ++shift;
        }
        maximum = m;
    }

    [[nodiscard]] juce::uint8 read (unsigned long pixel) const noexcept
    {
        if (maximum == 0)
            return 0;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    }

    unsigned long mask;
    int shift = 0;
    unsigned long maximum = 0;
};
juce::Image readWindow (Display* display, ::Window xWindow, double scale, juce::Rectangle<int> area)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes (display, xWindow, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    // Component units to the window's pixels.
    const auto pixels = (area.toDouble() * scale)
                            .getSmallestIntegerContainer()
                            .getIntersection ({ 0, 0, attributes.width, attributes.height });
    if (pixels.isEmpty())
        return {};

    auto* image = XGetImage (display, xWindow, pixels.getX(), pixels.getY(), (unsigned int) pixels.getWidth(),
                             (unsigned int) pixels.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    const Channel red (image->red_mask), green (image->green_mask), blue (image->blue_mask);
    juce::Image result (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                out.setPixelColour (x, y, juce::Colour (red.read (pixel), green.read (pixel), blue.read (pixel)));
            }
    }

    XDestroyImage (image);
    return result;
}
} // namespace

juce::Image captureWindowArea (juce::ComponentPeer& window, juce::Rectangle<int> area)
{
    // A separate connection to the same display: the window is named by its
    // X id, which is what the peer's native handle holds.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto xWindow = (::Window) (juce::pointer_sized_uint) window.getNativeHandle();

    juce::Image result;
    {
        // A failed request (a window that went, say) only yields no image.
        const XErrors::ScopedNoting errors (display);
        result = readWindow (display, xWindow, window.getPlatformScaleFactor(), area);
        if (errors.anyFailed())
            result = {};
    }

    XCloseDisplay (display);
    return result;
}

juce::StringArray shownWindowTitles()
{
    juce::StringArray titles;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return titles;

    {
        // A window may go while it is looked at; that only leaves its title out.
        const XErrors::ScopedNoting errors (display);

        // Without a window manager every top-level window is a child of the root.
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes{};
                XTextProperty name{};

                if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                    && XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
                {
                    titles.add (juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value),
                                                        static_cast<int> (name.nitems)));
                    XFree (name.value);
                }
            }

            XFree (children);
        }
    }

    XCloseDisplay (display);
    return titles;
}

#else

juce::Image captureWindowArea (juce::ComponentPeer&, juce::Rectangle<int>)
{
    // No read-back of native windows on this platform yet.
    return {};
}

juce::StringArray shownWindowTitles() { return {}; }

#endif
