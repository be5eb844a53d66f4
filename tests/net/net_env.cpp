// The field lists are registered once for the whole test program, as the program entry does.
#include <gtest/gtest.h>

#include "net/auto_packet.h"

namespace {

class AutoPacketEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterAutoPackets(); }
    void TearDown() override { FreeAutoPackets(); }
};

const auto* const env = ::testing::AddGlobalTestEnvironment(new AutoPacketEnvironment);

}  // namespace
