/*
 * Drives an ErrorTrap by itself, first through its states and then through recover with a store in
 * memory, to show that one arming is good for one recovery.
 */
#include <gtest/gtest.h>

#include "core/ProgramError.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/MemoryRecordStore.hpp"

namespace zep {
namespace {

TEST(ErrorTrapTest, FiresOncePerArming) {
    ErrorTrap trap;
    EXPECT_EQ(trap.trapState(), TrapState::Disarmed);
    EXPECT_FALSE(trap.fire());
    EXPECT_EQ(trap.trapState(), TrapState::Disarmed);

    trap.armErrorTrap();
    EXPECT_TRUE(trap.fire());
    EXPECT_EQ(trap.trapState(), TrapState::Fired);
    EXPECT_FALSE(trap.fire());
    EXPECT_EQ(trap.trapState(), TrapState::Fired);

    // Firing used up the arming; disarm and armErrorTrap together give the next one.
    trap.disarm();
    trap.armErrorTrap();
    EXPECT_TRUE(trap.fire());
}

TEST(ErrorTrapTest, RecoveryWritesTheDefaultRecordOrRaisesTheErrorAgain) {
    fakes::MemoryRecordStore records;
    ErrorTrap trap;
    const ProgramError failure(error::DiskFull, "writing the record file");

    trap.armErrorTrap();
    trap.recover(failure, records);
    ASSERT_TRUE(records.record.has_value());
    EXPECT_EQ(records.record->holderName, "NIGHTJAR");

    // Emptied so that the check after the catch can tell whether the second recover stored a
    // default record before it threw.
    records.record.reset();
    try {
        trap.recover(failure, records);
        FAIL() << "a fired trap caught a second error";
    } catch (const ProgramError& raised) {
        EXPECT_EQ(raised.number(), error::DiskFull);
        EXPECT_EQ(raised.where(), "writing the record file");
    }
    EXPECT_FALSE(records.record.has_value());

    // A trap that is not armed passes the error on, just as a fired one does.
    trap.disarm();
    EXPECT_THROW(trap.recover(failure, records), ProgramError);
}

}  // namespace
}  // namespace zep
