// The ROM section container: loading, reading and writing sections, and formatting the container.
#include "rom/sections/Container.h"

#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"

namespace Kestravion::ROM {

namespace {

// Runs a memory manager operation; its plug-in failures reach the container's callers as I/O failures with
// the same message.
template <typename Operation>
auto throughManager(Operation operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const Plugin::PluginException& failure) {
        throw Plugin::IOPluginException(failure.message());
    }
}

std::string withSupportedVersion(const char* format)
{
    return Utils::Format(format) % int{Container::s_supportedVersion};
}

} // namespace

Container::Container(MemoryManager& memoryManager)
    : m_memoryManager(memoryManager)
{}

Container::~Container() = default;

void Container::initialize()
{
    m_memoryManager.initialize();
    loadAllSections();
}

void Container::dispose()
{
    m_containerHeader.reset();
    m_sections.clear();
    m_sectionBlocks.clear();
    m_olderCopies.clear();
    m_memoryManager.dispose();
}

std::vector<uint16_t> Container::getSectionUIDs() const
{
    std::vector<uint16_t> uids;
    uids.reserve(m_sections.size());
    for (const auto& entry : m_sections)
        uids.push_back(entry.first);
    return uids;
}

std::vector<uint8_t> Container::get(uint16_t uid) const
{
    return existingSection(uid, "Section % is not defined").getSerializedData();
}

ContainerSectionType Container::getType(uint16_t uid) const
{
    return existingSection(uid, "Section % is not defined").getSectionType();
}

bool Container::sectionIsWritable(uint16_t uid) const
{
    return existingSection(uid, "invalid uid - % is not defined").getFlags() & Section::s_writableFlag;
}

bool Container::romInitialized() const
{
    return m_containerHeader != nullptr;
}

const ContainerHeader* Container::getContainerHeader() const
{
    return m_containerHeader.get();
}

const Section* Container::getSection(uint16_t uid) const
{
    const auto section = m_sections.find(uid);
    return section == m_sections.end() ? nullptr : section->second.get();
}

void Container::set(uint16_t uid, ContainerSectionType type, uint8_t flags,
                    const std::vector<uint8_t>& payload)
{
    if (uid == 0)
        throw Plugin::ArgumentPluginException(
                Utils::Format("Cannot write section - % is not a valid section uid") % uid);
    if (!m_containerHeader)
        throw Plugin::InvalidOperationPluginException("Cannot write section - Rom is not initialized");
    if (m_containerHeader->getVersion() != s_supportedVersion)
        throw Plugin::InvalidOperationPluginException(
                withSupportedVersion("Cannot write section - Rom version is not %"));
    const auto existing = m_sections.find(uid);
    if (existing != m_sections.end() && !(existing->second->getFlags() & Section::s_writableFlag))
        throw Plugin::UnauthorizedAccessPluginException("Cannot update section - section is read only");

    auto section = std::make_unique<Section>(type, uid, flags, payload);
    const std::vector<uint8_t> bytes = section->serialize();
    const MemoryBlockHeader* block = m_memoryManager.allocate(static_cast<uint32_t>(bytes.size()));
    if (!block)
        throw Plugin::IOPluginException("failed to allocate space on the device");
    throughManager([&] { m_memoryManager.write(block, bytes); });

    // The new copy is linked; from here on the old one is only an older copy to remove.
    const auto previousBlock = m_sectionBlocks.find(uid);
    if (previousBlock != m_sectionBlocks.end())
        m_olderCopies.emplace(uid, previousBlock->second);
    m_sections[uid] = std::move(section);
    m_sectionBlocks[uid] = block;
    eraseOlderCopies(uid);
}

void Container::erase(uint16_t uid)
{
    const Section& section = existingSection(uid, "Cannot erase section - % is not a valid section uid");
    if (!(section.getFlags() & Section::s_writableFlag))
        throw Plugin::UnauthorizedAccessPluginException("Cannot erase section - section is read only");
    if (m_containerHeader->getVersion() != s_supportedVersion)
        throw Plugin::InvalidOperationPluginException(
                withSupportedVersion("Cannot erase section - Rom version is not %"));

    // Older copies first, so that a failure never leaves one behind as the only copy in the ROM.
    eraseOlderCopies(uid);
    throughManager([&] { m_memoryManager.erase(m_sectionBlocks.at(uid)); });
    m_sections.erase(uid);
    m_sectionBlocks.erase(uid);
}

void Container::initializeRom(bool force)
{
    const ContainerHeader written(s_supportedVersion, s_supportedVersion);
    const MemoryBlockHeader* block = nullptr;
    if (m_containerHeader) {
        if (!force && *m_containerHeader == written)
            return;
        // The header goes once no section is left, so that sections are never held without one.
        eraseAllSections();
        m_containerHeader.reset();
        block = throughManager([&] { return m_memoryManager.getNext(nullptr); });
    }
    if (!block) {
        if (!m_memoryManager.romInitialized()) {
            throughManager([&] { m_memoryManager.initializeRom(); });
        } else {
            // The chain has no usable container header in its first block. A header written to any other
            // block would not be found by the next load, so the chain is cleared and the header becomes its
            // first block.
            while (const MemoryBlockHeader* first =
                           throughManager([&] { return m_memoryManager.getNext(nullptr); }))
                throughManager([&] { m_memoryManager.erase(first); });
        }
        block = m_memoryManager.allocate(ContainerHeader::s_size);
        if (!block)
            throw Plugin::IOPluginException("failed to allocate space on the device");
    }
    throughManager([&] { m_memoryManager.write(block, written.serialize()); });
    m_containerHeader = std::make_unique<ContainerHeader>(written);
}

void Container::parseContainerHeader(const MemoryBlockHeader* block)
{
    std::unique_ptr<ContainerHeader> header =
            ContainerHeader::deserialize(throughManager([&] { return m_memoryManager.read(block); }));
    if (header && header->getMinReadoutVersion() <= s_supportedVersion)
        m_containerHeader = std::move(header);
}

void Container::loadAllSections()
{
    m_containerHeader.reset();
    m_sections.clear();
    m_sectionBlocks.clear();
    m_olderCopies.clear();
    const MemoryBlockHeader* block = throughManager([&] { return m_memoryManager.getNext(nullptr); });
    if (!block)
        return;
    parseContainerHeader(block);
    if (!m_containerHeader)
        return;
    while ((block = throughManager([&] { return m_memoryManager.getNext(block); }))) {
        std::unique_ptr<Section> section =
                Section::deserialize(throughManager([&] { return m_memoryManager.read(block); }));
        if (!section)
            continue;
        const uint16_t uid = section->getUID();
        const auto earlier = m_sectionBlocks.find(uid);
        if (earlier != m_sectionBlocks.end())
            m_olderCopies.emplace(uid, earlier->second);
        m_sections[uid] = std::move(section);
        m_sectionBlocks[uid] = block;
    }
}

void Container::eraseAllSections()
{
    for (const uint16_t uid : getSectionUIDs()) {
        eraseOlderCopies(uid);
        throughManager([&] { m_memoryManager.erase(m_sectionBlocks.at(uid)); });
        m_sections.erase(uid);
        m_sectionBlocks.erase(uid);
    }
}

void Container::eraseOlderCopies(uint16_t uid)
{
    auto [copy, end] = m_olderCopies.equal_range(uid);
    while (copy != end) {
        const MemoryBlockHeader* block = copy->second;
        throughManager([&] { m_memoryManager.erase(block); });
        copy = m_olderCopies.erase(copy);
    }
}

const Section& Container::existingSection(uint16_t uid, const char* message) const
{
    const auto section = m_sections.find(uid);
    if (section == m_sections.end())
        throw Plugin::ArgumentPluginException(Utils::Format(message) % uid);
    return *section->second;
}

} // namespace Kestravion::ROM
