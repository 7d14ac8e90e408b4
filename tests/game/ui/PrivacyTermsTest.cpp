// The privacy terms as the label receives them, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/ui/PrivacyPanel.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture is the whole text for this company and contact line, written out once.
TEST(PrivacyTermsTest, TermsMatchTheFixtureByteForByte) {
    std::string want =
        ReadFile(std::string(JW_SOURCE_DIR) + "/tests/game/ui/fixtures/privacy-terms.txt");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(game::PrivacyPanel::Terms("测试发行有限公司", "客服邮箱：help@jetwash.test"), want);
}

}  // namespace
