// The shared holder behind ByteArray and its reference counting.
#include "foundation/serialisation/ByteArray.h"

#include <atomic>
#include <memory>
#include <utility>

namespace Kestravion::Utils {

struct ByteArray::Holder
{
    Holder(std::unique_ptr<unsigned char[]> data, int size)
        : bytes(std::move(data))
        , size(size)
    {}

    std::unique_ptr<unsigned char[]> bytes;
    int size;
    std::atomic<int> count{1};

    void incref() { count.fetch_add(1, std::memory_order_relaxed); }
    // Acquire-release so that the thread freeing the bytes sees every use made through other handles.
    static void decref(Holder* holder)
    {
        if (holder && holder->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete holder;
    }
};

ByteArray::ByteArray(unsigned char* data, int size)
{
    // Owned before the holder is allocated, so that the bytes are freed should that allocation fail.
    std::unique_ptr<unsigned char[]> owned(data);
    m_holder = new Holder(std::move(owned), size);
}

ByteArray::ByteArray(const ByteArray& other)
    : m_holder(other.m_holder)
{
    if (m_holder)
        m_holder->incref();
}

ByteArray& ByteArray::operator=(const ByteArray& other)
{
    // Reference first, release second: assigning an array to itself or to a copy of itself keeps the bytes.
    if (other.m_holder)
        other.m_holder->incref();
    Holder::decref(m_holder);
    m_holder = other.m_holder;
    return *this;
}

ByteArray::~ByteArray()
{
    Holder::decref(m_holder);
}

unsigned char* ByteArray::data() const
{
    return m_holder ? m_holder->bytes.get() : nullptr;
}

int ByteArray::size() const
{
    return m_holder ? m_holder->size : 0;
}

} // namespace Kestravion::Utils
