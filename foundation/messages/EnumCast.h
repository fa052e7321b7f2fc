// The conversion of stored numbers and names into enumeration values.
#pragma once

namespace Kestravion {

// enum_cast<E>(value) gives the value of E that value stands for, or -1 (as an E) when it stands for none;
// it never throws. Each enumeration declares the conversions it supports as specialisations beside it.
template <typename E, typename From>
E enum_cast(From value);

} // namespace Kestravion
