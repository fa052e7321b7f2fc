// Tests of the method table's shape: the ids it must hold, and lookups by id and by name.
#include "ipc/dispatch/MethodTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace KVR {
namespace {

TEST(MethodTable, HoldsEachIdOnceWithTheProtocolsCounts)
{
    std::set<std::int32_t> ids;
    std::map<ServedBy, int> served;
    for (const MethodRow& row : methodTable) {
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id << " twice";
        ++served[row.servedBy];
        // The reserved requests are the only ids below 1; every other id is a positive constant.
        EXPECT_EQ(row.id < 1, row.servedBy == ServedBy::Reserved) << row.method;
        EXPECT_EQ(row.owner == MethodClass::Reserved, row.servedBy == ServedBy::Reserved) << row.method;
    }
    EXPECT_EQ(served[ServedBy::Handler] + served[ServedBy::Dispatcher], 250);
    EXPECT_EQ(served[ServedBy::Dispatcher], 13);
    EXPECT_EQ(served[ServedBy::EventEnable], 15);
    EXPECT_EQ(served[ServedBy::Reserved], 3);
    EXPECT_EQ(methodTable.size(), 268u);
}

TEST(MethodTable, FindsEveryRowByIdAndNothingElse)
{
    for (const MethodRow& row : methodTable)
        EXPECT_EQ(findMethod(row.id), &row);
    for (const std::int32_t outside : {0, -4, -343856313, 2147483647, -2147483647 - 1})
        EXPECT_EQ(findMethod(outside), nullptr) << outside;
}

TEST(MethodTable, NamesOverloadsApartAndKeepsTheirEncodings)
{
    static_assert(methodID(MethodClass::Context, "getServerVersion") == 343856313);
    static_assert(methodID(MethodClass::Context, "requestControl", "Node, int") == 1147822201);
    static_assert(methodID(MethodClass::DepthNode, "setEnableVertices") == 1961148508);
    static_assert(methodID(MethodClass::Interface, "propertyChangedEvent") == 706056286);
    static_assert(methodID(MethodClass::Reserved, "release") == -2);

    const MethodRow& timed = *findMethod(methodID(MethodClass::Context, "requestControl", "Device, int"));
    EXPECT_EQ(timed.arguments[0], Encoding::DeviceArgument);
    EXPECT_EQ(timed.arguments[1], Encoding::Int32);
    EXPECT_TRUE(answers(timed.failures, Failure::Timeout));
    EXPECT_FALSE(answers(timed.failures, Failure::UnauthorizedAccess));

    const MethodRow& version = *findMethod(343856313);
    EXPECT_EQ(version.result, Encoding::Version);
    EXPECT_EQ(version.arguments[0], Encoding::Nothing);
}

} // namespace
} // namespace KVR
