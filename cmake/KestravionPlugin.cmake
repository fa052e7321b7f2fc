# Plug-in libraries: built so that each exports exactly the five plug-in functions, installed into
# bin/Plugins/ (product plug-ins) or staged per test suite (test plug-ins).
include_guard(GLOBAL)
include(KestravionTesting)

# The plain functions every plug-in exports (plugin-framework/PluginExport.h defines them).
set(KESTRAVION_PLUGIN_EXPORTS getImplGUID getImplType getPluginVersion getSDKVersion createInstance)

# Hidden visibility cannot hide everything (inline functions of the standard library stay exported), so a
# linker version script keeps the five and makes everything else local.
set(KESTRAVION_PLUGIN_VERSION_SCRIPT "${CMAKE_BINARY_DIR}/KestravionPlugin.map")
list(JOIN KESTRAVION_PLUGIN_EXPORTS "; " _kestravion_plugin_globals)
file(CONFIGURE OUTPUT "${KESTRAVION_PLUGIN_VERSION_SCRIPT}"
    CONTENT "{\n    global: ${_kestravion_plugin_globals};\n    local: *;\n};\n")

# kestravion_plugin_library(<name> SOURCES <file>... [LIBRARIES <lib>...])
# The core of every plug-in, product or test: a loadable module linking libKestravionPlugins, with hidden
# visibility, the export version script, and the RPATH that finds lib/ from bin/Plugins/ once installed.
# The target property KESTRAVION_PLUGIN_EXPORTS lists what it must export (checked by the tests).
function(kestravion_plugin_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE KestravionPlugins ${ARG_LIBRARIES})
    target_link_options(${name} PRIVATE "LINKER:--version-script=${KESTRAVION_PLUGIN_VERSION_SCRIPT}")
    set_target_properties(${name} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        INSTALL_RPATH "$ORIGIN/../../lib"
        LINK_DEPENDS "${KESTRAVION_PLUGIN_VERSION_SCRIPT}"
        KESTRAVION_PLUGIN_EXPORTS "${KESTRAVION_PLUGIN_EXPORTS}")
    set_property(GLOBAL APPEND PROPERTY KESTRAVION_PLUGIN_TARGETS ${name})
endfunction()

# kestravion_add_plugin(<name> SOURCES <file>... [LIBRARIES <lib>...])
# A product plug-in: built into bin/Plugins/ of the build tree, installed into bin/Plugins/ and staged there.
# The global property KESTRAVION_PRODUCT_PLUGIN_TARGETS lists them all once the plugins/ folder is read.
function(kestravion_add_plugin name)
    kestravion_plugin_library(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin/Plugins")
    kestravion_install(TARGETS ${name} DESTINATION bin/Plugins)
    set_property(GLOBAL APPEND PROPERTY KESTRAVION_PRODUCT_PLUGIN_TARGETS ${name})
endfunction()

# kestravion_add_test_plugin(<name> SOURCES <file>... [LIBRARIES <lib>...])
# A plug-in for tests: never installed; a sandboxed suite names it in kestravion_add_test(... PLUGINS ...)
# to find it in its bin/Plugins/.
function(kestravion_add_test_plugin name)
    kestravion_plugin_library(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/test-plugins")
endfunction()

# The functions a parameter-interpreter library exports: the plug-in identification, then the interpreter's
# plain functions (plugin-framework/interfaces/ParameterInterpreterFunctions.h), createInstance among them.
set(KESTRAVION_INTERPRETER_EXPORTS ${KESTRAVION_PLUGIN_EXPORTS}
    destroyInstance initialize dispose getUnitType getAccessMode setRegionOfInterest getRegionOfInterest
    getLastError readFloat writeFloat readInt writeInt readBool writeBool readSystemState writeSystemState
    getParameterRange writeCalibration readCalibration getPhaseScaling)

# kestravion_plugin_exports(<target> <export>...)
# Gives a plug-in target its own version script, keeping exactly these exports, in place of the five of other
# plug-ins.
function(kestravion_plugin_exports name)
    list(JOIN ARGN "; " globals)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
    file(CONFIGURE OUTPUT "${script}" CONTENT "{\n    global: ${globals};\n    local: *;\n};\n")
    get_target_property(options ${name} LINK_OPTIONS)
    list(TRANSFORM options REPLACE "--version-script=.*$" "--version-script=${script}")
    set_target_properties(${name} PROPERTIES
        LINK_OPTIONS "${options}"
        LINK_DEPENDS "${script}"
        KESTRAVION_PLUGIN_EXPORTS "${ARGN}")
endfunction()

# kestravion_add_interpreter_plugin(<name> SOURCES <file>... [LIBRARIES <lib>...])
# A product parameter-interpreter plug-in: as kestravion_add_plugin, exporting KESTRAVION_INTERPRETER_EXPORTS.
function(kestravion_add_interpreter_plugin name)
    kestravion_add_plugin(${name} ${ARGN})
    kestravion_plugin_exports(${name} ${KESTRAVION_INTERPRETER_EXPORTS})
endfunction()
