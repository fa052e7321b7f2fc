// Kestravion::PropertyRow: one row of a class's property table, and the registration of a table.
#pragma once

#include <Kestravion/Property.h>
#include <Kestravion/PropertyBase.h>

#include "types/PropertyData.h"
#include "types/TypeData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

namespace Kestravion {

// A property of value type T declared by class C: its name, its flag byte and the public methods of C it
// binds. The declaring class is the class of the methods, so a table that repeats a base class's property
// names the base class's methods, and the property keeps the base class as its declaring type.
template <typename C, typename T>
struct PropertyRow
{
    using Methods = PropertyMethods<C, T>;
    // The accessor class of the row: text properties have their own.
    using Accessor = std::conditional_t<std::is_same_v<T, std::string>, StringPropertyDataImpl<C>,
                                        PropertyDataImpl<Property<T>, C>>;

    const char* name;
    std::uint8_t flag;
    typename Methods::ReadOnlyTest readOnlyTest;
    typename Methods::Getter getter;
    typename Methods::Setter setter;
};

// A property bound to its getter alone.
template <typename C, typename T>
constexpr PropertyRow<C, T> readOnly(const char* name, T (C::*getter)(), std::uint8_t flag = 1)
{
    return {name, flag, nullptr, getter, nullptr};
}

// A property bound to its getter, its setter and its per-object read-only test.
template <typename C, typename T>
constexpr PropertyRow<C, T> readWrite(const char* name, T (C::*getter)(),
                                      typename PropertyMethods<C, T>::Setter setter,
                                      bool (C::*readOnlyTest)(), std::uint8_t flag = 1)
{
    return {name, flag, readOnlyTest, getter, setter};
}

// A new accessor for the row, as the untyped handle that a descriptor's table holds.
template <typename C, typename T>
PropertyBase makeProperty(const PropertyRow<C, T>& row)
{
    using Accessor = typename PropertyRow<C, T>::Accessor;
    auto accessor = std::make_unique<Accessor>(&C::type, row.name, row.flag, row.readOnlyTest, row.getter,
                                               row.setter);
    // The typed handle adopts the reference the accessor was made with.
    PropertyData<Property<T>>* adopted = accessor.release();
    return Property<T>::take(adopted);
}

// Registers the rows of a table (a std::tuple of PropertyRow) in order, while type is being built.
template <typename... Rows>
void registerProperties(TypeData& type, const std::tuple<Rows...>& rows)
{
    std::apply([&](const Rows&... row) { (type.addProperty(makeProperty(row)), ...); }, rows);
}

} // namespace Kestravion
