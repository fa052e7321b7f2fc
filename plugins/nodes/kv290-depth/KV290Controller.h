// The KV290's FPGA time-of-flight controller: its registers, strobes, the indirect channels to the QVGA-D
// sensor and to the laser driver, and the temperature registers behind them.
#pragma once

#include "device-io/chips/RegisterMaps.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace Kestravion::Plugin {

class FX2RegisterAccess;

// Controller registers are 16 bits at 8-bit addresses of I2C device 0x21, most significant byte first.
//
// The QVGA-D channel (registers 36-41, its toggle bit and the cache of sensor registers) runs each sensor
// access as one transaction under a leaf lock, so the "Streamer" thread's temperature reads and a command's
// field write never interleave their requests or toggles. Everything else runs on the thread that executes
// commands, under the node's mutex; the version is also read by getVersions on any thread.
//
// Failures: transport failures of the FX2 channel propagate; the channel's own are below.
class KV290Controller
{
public:
    explicit KV290Controller(FX2RegisterAccess& fx2);
    KV290Controller(const KV290Controller&) = delete;
    KV290Controller& operator=(const KV290Controller&) = delete;

    uint16_t readRegister(unsigned int address);
    void writeRegister(unsigned int address, uint16_t value);
    // Reads the strobe's register and writes it back with the strobe's bits set; the map's cache is neither
    // read nor updated.
    void setStrobe(const IO::RegisterMap& map, int strobe);

    // Register 16 into the version; an IOPluginException only marks it not valid, others propagate.
    void readVersion();
    // The version is no longer known (a new configuration may bring a new FPGA image).
    void forgetVersion() { m_versionValid = false; }
    // Not valid, version 0: the version cannot be read with auto-configuration disabled.
    void clearVersion();
    int version() const { return m_version; }
    bool versionValid() const { return m_versionValid; }

    // Reads the version first when it is not known; without it IOPluginException "Failed to get controller
    // version" and nothing is written. Registers 42/43 up to version 0x1301, 120, 121, 119, 122, 118 above.
    void writeLaserDriverRegister(unsigned int address, uint8_t value);

    // Up to two commands of three polls of the status (after 1, 11 and 21 ms); a status not ready, or ready
    // for another register, is not ready. Never ready: IOPluginException "failed to read QVGAD register".
    uint32_t readQvgadRegister(unsigned int address) KESTRAVION_EXCLUDES(m_channelLock);
    // Registers 36 and 37, then the write command; no acknowledge.
    void writeQvgadRegister(unsigned int address, uint32_t value) KESTRAVION_EXCLUDES(m_channelLock);
    // Read-modify-write of the field, the register taken from the cache when it holds it.
    void setQvgadRegisterField(IO::QVGAD_register_map::Commands field, unsigned int value)
            KESTRAVION_EXCLUDES(m_channelLock);
    // Register 19 in degrees Celsius: the signed value in units of 1/16 degree (sensor 274), or its low byte
    // alone as a signed whole number (sensor 10).
    float readLaserTemperature(bool sixteenths);
    // The QVGA-D die temperature: field REG_TEMP_DOUT, 9 bits two's complement.
    float readSensorTemperature() KESTRAVION_EXCLUDES(m_channelLock);

    // After the FPGA reset pulse: both toggles start again from 0.
    void resetToggles() KESTRAVION_EXCLUDES(m_channelLock);
    // Before a start's command lists: a new laser-driver sequence and an unknown version.
    void prepareConfiguration();
    // After a stop: toggles at 0 and the sensor cache emptied.
    void resetChannels() KESTRAVION_EXCLUDES(m_channelLock);

private:
    uint32_t readQvgadRegisterLocked(unsigned int address) KESTRAVION_REQUIRES(m_channelLock);
    void writeQvgadRegisterLocked(unsigned int address, uint32_t value) KESTRAVION_REQUIRES(m_channelLock);

    FX2RegisterAccess& m_fx2;
    std::atomic<int> m_version{0};
    std::atomic<bool> m_versionValid{false};
    // The command thread's, under the node's mutex.
    bool m_laserReadToggle = false;
    Utils::Threading::Mutex m_channelLock;
    bool m_qvgadReadToggle KESTRAVION_GUARDED_BY(m_channelLock) = false;
    std::unordered_map<uint32_t, uint32_t> m_qvgadRegisterCache KESTRAVION_GUARDED_BY(m_channelLock);
};

} // namespace Kestravion::Plugin
