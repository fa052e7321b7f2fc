# What programs outside the tree find of an installed SDK: versioned library names, the CMake package
# (find_package(Kestravion CONFIG)) and the pkg-config file (kestravion).
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

# Clients of one major.minor release speak one protocol with the server and share one ABI, so the library
# names carry that much of the version: libKestravion.so.1.9 for every 1.9.x.y.
set(KESTRAVION_SOVERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
set(KESTRAVION_PACKAGE_DIR lib/cmake/Kestravion)

# kestravion_versioned_library(<target> EXPORT_NAME <name>)
# A shared library of the SDK: its file carries the full version, its SONAME the major.minor one, and the
# CMake package offers it as Kestravion::<name>.
function(kestravion_versioned_library target)
    cmake_parse_arguments(ARG "" "EXPORT_NAME" "" ${ARGN})
    set_target_properties(${target} PROPERTIES
        VERSION "${PROJECT_VERSION}"
        SOVERSION "${KESTRAVION_SOVERSION}"
        EXPORT_NAME ${ARG_EXPORT_NAME})
endfunction()

# kestravion_install_package()
# Installs the imported targets of the libraries installed with EXPORT KestravionTargets, the package
# files beside them, and kestravion.pc. Called once every such library has been declared.
function(kestravion_install_package)
    install(EXPORT KestravionTargets NAMESPACE Kestravion:: DESTINATION ${KESTRAVION_PACKAGE_DIR})
    set(version_file "${CMAKE_BINARY_DIR}/package/KestravionConfigVersion.cmake")
    write_basic_package_version_file("${version_file}" VERSION "${PROJECT_VERSION}"
        COMPATIBILITY SameMinorVersion)
    install(FILES "${PROJECT_SOURCE_DIR}/cmake/KestravionConfig.cmake" "${version_file}"
        DESTINATION ${KESTRAVION_PACKAGE_DIR})
    configure_file("${PROJECT_SOURCE_DIR}/cmake/kestravion.pc.in" "${CMAKE_BINARY_DIR}/package/kestravion.pc"
        @ONLY)
    install(FILES "${CMAKE_BINARY_DIR}/package/kestravion.pc" DESTINATION lib/pkgconfig)
endfunction()
