// One runtime folder for the whole test program and the programs it starts: the transport keeps
// the first it finds for the life of the process, and messengers between the processes name
// sockets there. A test program that talks to other processes registers it once:
//
//   [[maybe_unused]] ::testing::Environment* const sSharedRuntime =
//       ::testing::AddGlobalTestEnvironment(new velmoor::test::SharedRuntime);
#ifndef VELMOOR_TEST_SHARED_RUNTIME_H
#define VELMOOR_TEST_SHARED_RUNTIME_H

#include "TestEnvironment.h"
#include "app/Transport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace velmoor::test {

class SharedRuntime : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fRuntime = std::make_unique<TestEnvironment>();
        fRuntime->Set("HOME", nullptr); // only the runtime folder is shared
        setenv("XDG_RUNTIME_DIR", fRuntime->RuntimeDir().c_str(), 1);
        ASSERT_EQ(velmoor::StartTransport(), B_OK);
    }
    void TearDown() override { fRuntime.reset(); }

private:
    std::unique_ptr<TestEnvironment> fRuntime;
};

} // namespace velmoor::test

#endif // VELMOOR_TEST_SHARED_RUNTIME_H
