// The smallest program of an SDK user: an unset context refuses its event loop, so the library is loaded and
// answers without a server or a camera. The property header needs C++20, which the packages ask for.
#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Property.h>

int main()
{
    try {
        Kestravion::Context().quit();
    } catch (const Kestravion::InvalidOperationException&) {
        return 0;
    }
    return 1;
}
