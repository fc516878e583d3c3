// The Zmodem start-header detector: its table, headers split across receive blocks, auto-upload
// off, and the rest after a transfer.
#include <gtest/gtest.h>

#include <string>

#include "transfer/zmodem_detect.h"

namespace korv {
namespace {

using Action = ZmodemAction;

// Feeds a stream one character at a time; the actions in order.
std::vector<Action> feed(ZmodemDetector& d, std::string_view bytes, bool autoUpload, uint64_t now = 0) {
  std::vector<Action> actions;
  for (char c : bytes) {
    Action a = d.zmodemDetect(static_cast<uint8_t>(c), autoUpload, now);
    if (a != Action::None) actions.push_back(a);
  }
  return actions;
}

TEST(ZmodemDetect, TheTable) {
  struct Case {
    const char* name;
    std::string stream;
    bool autoUpload;
    std::vector<Action> want;
  } cases[] = {
      {"ZRQINIT", "**\x18" "B00000000000000\r\x8a", true, {Action::Download}},
      {"ZRQINIT with auto-upload off", "**\x18" "B00000000000000\r\x8a", false, {}},
      {"ZRINIT", "**\x18" "B0100000023be50\r\x8a", true, {Action::Upload}},
      {"CAN B 0 8 0", "\x18" "B080", true, {}},
      {"CAN CAN B 0 0", "\x18\x18" "B00", true, {Action::Download}},
      {"CAN B CAN B 0 1", "\x18" "B\x18" "B01", true, {Action::Upload}},
      {"CAN B 0 CAN B 0 0", "\x18" "B0\x18" "B00", true, {Action::Download}},
      {"lower-case b", "\x18" "b00", true, {}},
      {"CAN 0 0", "\x18" "00", true, {}},
      {"CAN B 1 0", "\x18" "B10", true, {}},
      {"text around", "Start your transfer now\r\n**\x18" "B00x", true, {Action::Download}},
      {"two offers", "\x18" "B00 and \x18" "B01", true, {Action::Download, Action::Upload}},
      {"nothing", "plain text with B00 in it", true, {}},
  };
  for (const Case& c : cases) {
    ZmodemDetector d;
    EXPECT_EQ(feed(d, c.stream, c.autoUpload), c.want) << c.name;
    EXPECT_EQ(d.state(), ZmodemState::Idle) << c.name;
  }
  EXPECT_TRUE(ZmodemDetector::active(true));
  EXPECT_FALSE(ZmodemDetector::active(false));
}

TEST(ZmodemDetect, AHeaderSplitAcrossReceiveBlocksAtEveryPlace) {
  const std::string stream = "menu text\r\n**\x18" "B00000000000000\r\x8a more";
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    ZmodemDetector d;
    auto bytes = reinterpret_cast<const uint8_t*>(stream.data());
    ZmodemDetector::BlockResult first = d.scan({bytes, cut}, true, 0);
    size_t trigger = stream.find("B00") + 3;  // just after the second "0"
    if (cut >= trigger) {
      EXPECT_EQ(first.action, Action::Download) << cut;
      EXPECT_EQ(first.used, trigger) << cut;
      continue;
    }
    EXPECT_EQ(first.action, Action::None) << cut;
    EXPECT_EQ(first.used, cut);
    ZmodemDetector::BlockResult second = d.scan({bytes + cut, stream.size() - cut}, true, 0);
    EXPECT_EQ(second.action, Action::Download) << cut;
    EXPECT_EQ(cut + second.used, trigger) << cut;
  }
}

TEST(ZmodemDetect, TheLeftoversOfATransferStartNothing) {
  ZmodemDetector d;
  const std::string offer = "**\x18" "B00000000000000\r\x8a";
  ASSERT_EQ(feed(d, offer, true, 0), std::vector<Action>{Action::Download});
  d.transferEnded(10'000'000);
  // What the sender still had on the way: repeated offers, processed right after the transfer and
  // in a stream without a pause.
  std::vector<Action> none;
  EXPECT_EQ(feed(d, offer + offer, true, 10'000'000), none);
  EXPECT_EQ(feed(d, offer, true, 10'600'000), none);
  EXPECT_EQ(feed(d, offer, true, 11'200'000), none);
  EXPECT_EQ(d.state(), ZmodemState::Resting);
  // A second of quiet, then the board's prompt and a new offer: that one starts a transfer.
  EXPECT_EQ(feed(d, "Download another? Y\r\n" + offer, true, 12'300'000), std::vector<Action>{Action::Download});
}

}  // namespace
}  // namespace korv
