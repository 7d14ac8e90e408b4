#include <gtest/gtest.h>

#include "engine/render/Font.h"

namespace {

// Closes the fonts the labels opened, so leak checks see only what the tests leak.
class FontsEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { engine::Fonts::Shutdown(); }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new FontsEnvironment);

}  // namespace
