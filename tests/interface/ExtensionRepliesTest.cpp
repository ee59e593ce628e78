// The RANDR and XFIXES replies the backend reads itself: only as much as the reply's own length
// holds is read, whatever its counts claim.
#include "x11/ExtensionRequests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using velmoor::x11::RandrMonitors;
using velmoor::x11::XFixesCursorImage;

// Builds RANDR and XFIXES replies in memory and checks what the two readers make of them.
// MonitorsReply writes a list of monitors behind a reply header and sets count and length
// separately, so that they can disagree with the data. The cursor test fills in its reply by hand.
// Nothing is sent to a server.
struct Monitor
{
    int16 x;
    uint16 width;
    uint16 outputs;
};

// A reply as the server would send it, its length field set to lengthWords.
std::vector<uint32> MonitorsReply(uint32 count, const std::vector<Monitor>& monitors,
                                  uint32 lengthWords)
{
    std::vector<uint8> bytes(sizeof(xcb_randr_get_monitors_reply_t));
    for (const Monitor& monitor : monitors) {
        xcb_randr_monitor_info_t info = {};
        info.x = monitor.x;
        info.width = monitor.width;
        info.height = 600;
        info.nOutput = monitor.outputs;
        const auto* raw = reinterpret_cast<const uint8*>(&info);
        bytes.insert(bytes.end(), raw, raw + sizeof(info));
        // Each output takes four bytes right behind its monitor, so where the next monitor starts
        // depends on this one's output count.
        bytes.insert(bytes.end(), size_t(monitor.outputs) * 4, 0x5a);
    }
    // Words give the reply the alignment its 32-bit fields need. The 8 spare zero words lie
    // outside the stated length: a reader going by a count of 3 when the length is 12 would return
    // a third, all-zero monitor.
    std::vector<uint32> words(bytes.size() / 4 + 8, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    auto* reply = reinterpret_cast<xcb_randr_get_monitors_reply_t*>(words.data());
    reply->response_type = 1; // a reply
    reply->length = lengthWords;
    reply->nMonitors = count;
    return words;
}

TEST(ExtensionReplies, MonitorsAreReadAsFarAsTheReplyHoldsWholeOnes)
{
    // A monitor is 6 words, and one more per output.
    struct Case
    {
        const char* name;
        uint32 count;
        std::vector<Monitor> monitors;
        // Counted in 4-byte words behind the 32-byte header. Two monitors without outputs take 12,
        // so 11 holds only the first; one with three outputs needs 6 + 3 = 9, so 8 holds none.
        uint32 lengthWords;
        std::vector<int16> expectedX;
    } cases[] = {
        {"outputs between two monitors", 2, {{0, 640, 2}, {640, 640, 0}}, 14, {0, 640}},
        {"one output each", 2, {{0, 640, 1}, {640, 640, 1}}, 14, {0, 640}},
        {"count beyond the length", 3, {{0, 640, 0}, {640, 640, 0}}, 12, {0, 640}},
        {"second one cut short", 2, {{0, 640, 0}, {640, 640, 0}}, 11, {0}},
        {"outputs beyond the length", 1, {{0, 640, 3}}, 8, {}},
        {"none", 0, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32> words = MonitorsReply(c.count, c.monitors, c.lengthWords);
        auto* reply = reinterpret_cast<const xcb_randr_get_monitors_reply_t*>(words.data());
        std::vector<const xcb_randr_monitor_info_t*> monitors = RandrMonitors(reply);
        ASSERT_EQ(monitors.size(), c.expectedX.size());
        for (size_t i = 0; i < monitors.size(); i++) {
            EXPECT_EQ(monitors[i]->x, c.expectedX[i]);
            EXPECT_EQ(monitors[i]->width, 640);
            EXPECT_EQ(monitors[i]->height, 600);
        }
    }
    EXPECT_TRUE(RandrMonitors(nullptr).empty());
}

TEST(ExtensionReplies, ACursorImageShorterThanItsSizeIsNotRead)
{
    struct Case
    {
        uint16 width, height;
        // 2 x 3 pixels need 6 words, so 5 are too few. 65535 x 65535 is 4294836225, which would be
        // negative as a signed 32-bit product and so seem to fit in 16.
        uint32 lengthWords;
        bool read;
    } cases[] = {
        {2, 3, 6, true}, {2, 3, 7, true},           {2, 3, 5, false},
        {0, 0, 0, true}, {65535, 65535, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint32> words(8 + 8, 0);
        auto* reply = reinterpret_cast<xcb_xfixes_get_cursor_image_reply_t*>(words.data());
        reply->width = c.width;
        reply->height = c.height;
        reply->length = c.lengthWords;
        words[8] = 0xff102030;
        const uint32* pixels = XFixesCursorImage(reply);
        EXPECT_EQ(pixels != nullptr, c.read);
        // A 0 x 0 image gives a pointer that is not null, yet has no pixel to compare.
        if (pixels != nullptr && c.width > 0) {
            EXPECT_EQ(pixels[0], 0xff102030u);
        }
    }
    EXPECT_EQ(XFixesCursorImage(nullptr), nullptr);
}

} // namespace
