// The ROM section container: numbered, typed sections kept one per block of the ROM block store.
#pragma once

#include "rom/sections/ContainerHeader.h"
#include "rom/sections/ContainerSectionType.h"
#include "rom/sections/MemoryManager.h"
#include "rom/sections/Section.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kestravion::ROM {

// The first block of the chain holds the container header, every further block one section. Sections are
// loaded into memory at initialize, read from memory and written through to the memory manager at once.
//
// A changed section is written to a new block, which is linked into the chain before the block of the old
// copy is unlinked: a failed or interrupted update leaves the old copy or the new one in the ROM, never
// neither. When unlinking the old copy fails, the new one stays in place, the failure is raised, and the next
// change of the section removes the old copy. Likewise, where the chain holds an older copy of a section (a
// later copy of a uid replaces an earlier one when loading), the next change of that section removes it.
//
// No lock of its own: used by one thread at a time (the ROM facade holds its mutex around every call).
class Container
{
public:
    static constexpr uint8_t s_supportedVersion = 1;

    // Touches no ROM. The memory manager is not owned and must outlive the container.
    explicit Container(MemoryManager& memoryManager);
    virtual ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    virtual void initialize();
    virtual void dispose();
    virtual std::vector<uint16_t> getSectionUIDs() const;
    virtual std::vector<uint8_t> get(uint16_t uid) const;
    virtual ContainerSectionType getType(uint16_t uid) const;
    virtual void set(uint16_t uid, ContainerSectionType type, uint8_t flags,
                     const std::vector<uint8_t>& payload);
    virtual void erase(uint16_t uid);
    virtual void initializeRom(bool force);
    virtual bool romInitialized() const;
    virtual bool sectionIsWritable(uint16_t uid) const;
    virtual const ContainerHeader* getContainerHeader() const;
    virtual const Section* getSection(uint16_t uid) const;

private:
    void parseContainerHeader(const MemoryBlockHeader* block);
    void loadAllSections();
    void eraseAllSections();
    // Unlinks the blocks that hold older copies of the section; those not yet unlinked stay recorded when
    // this fails.
    void eraseOlderCopies(uint16_t uid);
    const Section& existingSection(uint16_t uid, const char* message) const;

    MemoryManager& m_memoryManager;
    std::unique_ptr<ContainerHeader> m_containerHeader;
    std::map<uint16_t, std::unique_ptr<Section>> m_sections;
    // The block of each section of m_sections; the blocks are owned by the memory manager.
    std::map<uint16_t, const MemoryBlockHeader*> m_sectionBlocks;
    // Blocks still linked in the chain that hold older copies of a section of m_sections.
    std::multimap<uint16_t, const MemoryBlockHeader*> m_olderCopies;
};

} // namespace Kestravion::ROM
