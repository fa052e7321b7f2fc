// The host-side object that binds one parameter-interpreter library and offers its plain functions as typed
// operations that raise plug-in exceptions.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/configurations/HardwareVersionInternal.h"
#include "plugin-framework/configurations/ParameterRangeInternal.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/interfaces/ParameterInterpreterFunctions.h"
#include "plugin-framework/nodes/DeviceControlValues.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "rom/calibration/Configuration.h"
#include "rom/sections/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::IO {

// A kind-9 plug-in object. PluginManager::createInstance(guid, IMPL_TYPE_PARAMETER_INTERPRETER) builds one
// over the library it has opened; the library's record keeps owning the handle, and the object holds one
// use of the library as every plug-in object does. initialize() resolves the library's functions and
// creates and initialises the library's instance; dispose(), a later initialize() and the destructor
// dispose and destroy that instance.
//
// Failures are plug-in exceptions: InitializationPluginException from initialize(); IOPluginException for
// parameter, region-of-interest, system-state, range, raw-output-mode and phase-scaling reads and writes,
// except a write refused as out of range (ArgumentPluginException "value out of range");
// NotSupportedPluginException for unit type, access mode, parameter range and calibration. Every operation
// but initialize(), dispose() and getLastError() throws InvalidOperationPluginException "parameter
// interpreter is not initialized" before a successful initialize() and after dispose(). A failed operation
// leaves the object, and a failed read(state) the map, as they were.
//
// Threads: the object takes no lock and every call runs in the library on the caller's thread, register
// callbacks included. The library's instance and its error text are shared by all calls, so the holder
// serialises its calls.
class ParameterInterpreter : public Core::Plugin
{
public:
    // What the byte forms of an interpreter may claim; a larger claim is a failure, never an allocation.
    static constexpr unsigned int s_maximumCalibrationSize = 1u << 20;
    static constexpr unsigned int s_maximumErrorTextSize = 1u << 16;

    // libraryHandle: the open handle of the interpreter library, which this object never closes.
    ParameterInterpreter(GUID guid, void* libraryHandle);
    // Disposes the library's instance if one is left; throws nothing.
    ~ParameterInterpreter() override;

    static ImplType getImplType() { return IMPL_TYPE_PARAMETER_INTERPRETER; }

    // Disposes an instance an earlier call left, then resolves the library's functions, creates its instance
    // and initialises it with the callbacks (context handed back to them unchanged) and the board's
    // identification. Throws InitializationPluginException: "Invalid shared library handle"; the dynamic
    // loader's text for a function the library lacks (nothing resolved is kept and no instance is created);
    // "Failed to initialize plugin" when the library refuses (the instance stays for dispose(), a retry or
    // the destructor).
    virtual void initialize(void* context, RegisterCallback readRegister, RegisterCallback writeRegister,
                            HardwareIDs ids, HardwareVersionInternal version);
    // The library's dispose and destroyInstance, their results not examined; nothing without an instance.
    virtual void dispose();
    virtual int getUnitType(ParameterType parameter);
    virtual int getAccessMode(ParameterType parameter);
    // The whole map in one call. Entries that are no parameter commands are left out.
    virtual void write(const SystemStateMap& state);
    // The map's values replaced by the sensor's, in one call. An answer that unmarshal() cannot place as a
    // whole throws IOPluginException and changes nothing.
    virtual void read(SystemStateMap& state);
    virtual void write(ParameterType parameter, float value);
    virtual void read(ParameterType parameter, float* value);
    virtual void write(ParameterType parameter, int value);
    virtual void read(ParameterType parameter, int* value);
    virtual void write(ParameterType parameter, bool value);
    virtual void read(ParameterType parameter, bool* value);
    virtual void setRegionOfInterest(RegionOfInterestInternal regionOfInterest);
    virtual RegionOfInterestInternal getRegionOfInterest();
    virtual float getRange();
    // The admissible values of a parameter that can be written and is not a bool, held together with the
    // interpreter's library; empty for any other parameter (the library is not asked then) and for a form
    // the host cannot read.
    virtual Utils::SmartPtr<ParameterRangeBaseInternal> getParameterRange(ParameterType parameter);
    virtual int getRawOutputMode();
    virtual void writeCalibration(const ROM::Configuration& configuration);
    // Replaces *configuration (records and sources) with the calibration the library holds.
    virtual void readCalibration(ROM::Configuration* configuration);
    virtual float getPhaseScaling();

    // The library's text for its last failure, handed out once; "couldn't retrieve last error" when it
    // cannot tell.
    std::string getLastError();

    static ParameterValueType getParameterValueType(ParameterType parameter);

    // The system-state form of the map, in the map's iteration order: per command one record of the
    // parameter's low byte and its value, little-endian: an int or a float in 4 bytes (5 in all), a bool as
    // 0xFF or 0x00 (2), a region of interest as 13 and the low 16 bits of x, y, width and height (9). Entries
    // that are no parameter commands give no record.
    static std::vector<uint8_t> marshal(const SystemStateMap& state);
    // Stores the values of the form into the map's commands, the record lengths following from each
    // parameter's value type. False, with a WARNING and the map left as it was, when a record cannot be
    // placed: a parameter without a value type, without a command of its value type in the map, or running
    // past length.
    static bool unmarshal(SystemStateMap& state, const uint8_t* bytes, unsigned int length);

    // The object factory for calibration forms: an empty ROM::Configuration for a configuration section,
    // none for any other type.
    static std::unique_ptr<ROM::Object> createCalibrationObject(void* context, ROM::ContainerSectionType type,
                                                                uint16_t uid);

private:
    // The library's function in that slot; throws InvalidOperationPluginException while no initialised
    // instance exists.
    template <InterpreterFunctions::Slot slot>
    InterpreterFunctions::Signature<slot> function() const;

    void* m_libraryHandle;
    std::array<void*, InterpreterFunctions::SLOT_COUNT> m_functions{};
    void* m_instance = nullptr;
    // The library accepted initialize().
    bool m_initialized = false;
};

} // namespace Kestravion::IO
