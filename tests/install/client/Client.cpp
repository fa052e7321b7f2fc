// The smallest program of an SDK user: an unset context refuses its event loop, so the library is loaded and
// answers without a server or a camera.
#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>

int main()
{
    try {
        Kestravion::Context().quit();
    } catch (const Kestravion::InvalidOperationException&) {
        return 0;
    }
    return 1;
}
