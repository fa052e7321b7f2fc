// Kestravion::Pointer<T>: frame-buffer references, their wire form and their mapping on first use.
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "foundation/counting/CountedHandle.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/system/SharedMemory.h"
#include "remote/PointerData.h"
#include "remote/PointerPrivate.h"
#include "remote/SegmentMappingCache.h"
#include "remote/SharedMemoryRegistry.h"

#include <memory>
#include <new>

namespace Kestravion {

// The element layouts are shared with the producing process.
static_assert(sizeof(Vertex) == 6 && sizeof(FPVertex) == 12 && sizeof(UV) == 8);

PointerData::PointerData(std::uint64_t segmentId, std::int32_t bufferIndex, std::int32_t offset,
                         std::int32_t byteSize, std::int32_t bufferSize)
    : segmentId(segmentId)
    , bufferIndex(bufferIndex)
    , offset(offset)
    , byteSize(byteSize)
    , bufferSize(bufferSize)
{}

PointerData::~PointerData()
{
    if (KVR::SegmentMapping* mapping = m_mapping.load(std::memory_order_acquire))
        mapping->decref();
}

bool PointerData::isWellFormed(std::size_t alignment) const
{
    return bufferIndex >= 0 &&
           static_cast<unsigned int>(bufferIndex) < Utils::SharedMemory::maximumSegments && offset >= 0 &&
           byteSize >= 0 && bufferSize >= 0 && static_cast<std::int64_t>(offset) + byteSize <= bufferSize &&
           static_cast<std::size_t>(offset) % alignment == 0;
}

const void* PointerData::map(std::size_t alignment)
{
    if (segmentId == 0)
        return nullptr;
    KVR::SegmentMapping* mapping = m_mapping.load(std::memory_order_acquire);
    if (!mapping) {
        if (!isWellFormed(alignment))
            throw std::bad_alloc();
        const Utils::SmartPtr<KVR::SegmentMapping> fresh = KVR::SegmentMappingCache::acquire(
                segmentId, bufferIndex, static_cast<std::size_t>(bufferSize));
        fresh->incref();
        if (m_mapping.compare_exchange_strong(mapping, fresh.get(), std::memory_order_acq_rel)) {
            mapping = fresh.get();
        } else {
            // Another thread converted first; both got the cache's mapping, so the address is the same.
            fresh->decref();
        }
    }
    // The mapping covers at least bufferSize bytes, and the map lies inside them.
    return mapping->address() + offset;
}

namespace {

// The record of a reference read from a reply or notification, or null for an absent one.
PointerData* readPointerData(Utils::BinaryReader& reader, std::size_t alignment)
{
    const unsigned long long segmentId = reader.readULong();
    if (segmentId == PointerData::absentSegmentId)
        return nullptr;
    const int bufferIndex = reader.readInt();
    const int offset = reader.readInt();
    const int byteSize = reader.readInt();
    const int bufferSize = reader.readInt();
    auto data = Utils::makeCounted<PointerData>(segmentId, bufferIndex, offset, byteSize, bufferSize);
    if (!data->isWellFormed(alignment)) {
        throw Utils::UIOException(
                Utils::Format("invalid frame-buffer reference: % bytes at offset % of buffer % (% bytes)") %
                byteSize % offset % bufferIndex % bufferSize);
    }
    return data.detach();
}

} // namespace

template <typename T>
Pointer<T>::Pointer()
    : data(nullptr)
{}

template <typename T>
Pointer<T>::Pointer(unsigned long long segmentId, int bufferIndex, int offset, int byteSize, int bufferSize)
    : data(Utils::makeCounted<PointerData>(segmentId, bufferIndex, offset, byteSize, bufferSize).detach())
{}

template <typename T>
Pointer<T>::Pointer(Utils::BinaryReader& reader)
    : data(readPointerData(reader, alignof(T)))
{}

template <typename T>
Pointer<T>::Pointer(PointerData* adopted)
    : data(adopted)
{}

template <typename T>
Pointer<T>::Pointer(const Pointer& other)
    : data(Utils::CountedHandle::share(other.data))
{}

template <typename T>
Pointer<T>& Pointer<T>::operator=(const Pointer& other)
{
    data = Utils::CountedHandle::replace(data, other.data);
    return *this;
}

template <typename T>
Pointer<T>::~Pointer()
{
    // The reference's layout is part of the client ABI: one pointer.
    static_assert(sizeof(Pointer) == sizeof(void*));
    Utils::CountedHandle::drop(data);
}

template <typename T>
Pointer<T>::operator const T*() const
{
    return data ? static_cast<const T*>(data->map(alignof(T))) : nullptr;
}

template <typename T>
int Pointer<T>::size() const
{
    return data ? static_cast<int>(static_cast<unsigned int>(data->byteSize) / sizeof(T)) : 0;
}

template <typename T>
void Pointer<T>::serialize(Utils::BinaryWriter& writer) const
{
    if (!data) {
        writer.write(static_cast<unsigned long long>(PointerData::absentSegmentId));
        return;
    }
    writer.write(static_cast<unsigned long long>(data->segmentId));
    writer.write(static_cast<int>(data->bufferIndex));
    writer.write(static_cast<int>(data->offset));
    writer.write(static_cast<int>(data->byteSize));
    writer.write(static_cast<int>(data->bufferSize));
}

template <typename T>
unsigned long long Pointer<T>::name() const
{
    return data ? data->segmentId : PointerData::absentSegmentId;
}

template <typename T>
Pointer<T> PointerPrivate::create(Utils::BinaryReader& reader, KVR::InstanceBase* owner)
{
    Pointer<T> reference(reader);
    recordFamily(reference, owner);
    return reference;
}

template <typename T>
void PointerPrivate::recordFamily(const Pointer<T>& reference, KVR::InstanceBase* owner)
{
    if (!owner || !reference.data)
        return;
    if (const auto registry = KVR::SharedMemoryRegistry::instance())
        registry->add(owner, reference.data->segmentId);
}

#define KESTRAVION_INSTANTIATE_POINTER(T)                                                                    \
    template class Pointer<T>;                                                                               \
    template Pointer<T> PointerPrivate::create<T>(Utils::BinaryReader&, KVR::InstanceBase*);                 \
    template void PointerPrivate::recordFamily<T>(const Pointer<T>&, KVR::InstanceBase*);

KESTRAVION_INSTANTIATE_POINTER(unsigned char)
KESTRAVION_INSTANTIATE_POINTER(short)
KESTRAVION_INSTANTIATE_POINTER(float)
KESTRAVION_INSTANTIATE_POINTER(Vertex)
KESTRAVION_INSTANTIATE_POINTER(FPVertex)
KESTRAVION_INSTANTIATE_POINTER(UV)

#undef KESTRAVION_INSTANTIATE_POINTER

} // namespace Kestravion
