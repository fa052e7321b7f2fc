# The installed Kestravion SDK for find_package(Kestravion CONFIG): Kestravion::Kestravion, the public API
# (libKestravion with the headers <Kestravion/...>), and Kestravion::Plugins, the base library under it.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
include("${CMAKE_CURRENT_LIST_DIR}/KestravionTargets.cmake")
