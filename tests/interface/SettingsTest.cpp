// The desktop settings (XSETTINGS) parser, with well-formed and broken property data.
#include "x11/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Builds XSETTINGS property data byte by byte, checks how it is parsed, and checks how a device
// scale is chosen. Builder starts with a 12-byte header of order byte, padding, serial and count;
// Integer(), String() and Color() then append records through Header(), which counts them, and
// Data() returns the bytes with that count filled in. The first tests pass these bytes, whole or
// damaged, to ParseXSettings(). The last one fills XSettings by hand and calls
// ChooseDeviceScale().
class Builder
{
public:
    explicit Builder(bool bigEndian = false) : fBig(bigEndian)
    {
        fData.push_back(bigEndian ? 1 : 0);
        fData.insert(fData.end(), 3, 0);
        Card32(7); // serial
        Card32(0); // count, fixed by Count()
    }
    void Card16(uint16 v)
    {
        if (fBig) {
            fData.push_back(uint8(v >> 8));
            fData.push_back(uint8(v));
        } else {
            fData.push_back(uint8(v));
            fData.push_back(uint8(v >> 8));
        }
    }
    void Card32(uint32 v)
    {
        // The value 250 becomes 00 00 00 fa in big-endian order and fa 00 00 00 in little-endian
        // order.
        for (int i = 0; i < 4; i++)
            fData.push_back(uint8(fBig ? v >> (24 - 8 * i) : v >> (8 * i)));
    }
    void Padded(const std::string& s)
    {
        fData.insert(fData.end(), s.begin(), s.end());
        // The outer % 4 turns a padding of 4 into 0: 5 characters get 3 zero bytes, 8 get none.
        fData.insert(fData.end(), (4 - s.size() % 4) % 4, 0);
    }
    void Header(uint8 type, const std::string& name)
    {
        fData.push_back(type);
        fData.push_back(0);
        Card16(static_cast<uint16>(name.size()));
        Padded(name);
        Card32(1); // last change
        fCount++;
    }
    void Integer(const std::string& name, int32 value)
    {
        Header(0, name);
        Card32(static_cast<uint32>(value));
    }
    void String(const std::string& name, const std::string& value)
    {
        Header(1, name);
        Card32(static_cast<uint32>(value.size()));
        Padded(value);
    }
    void Color(const std::string& name)
    {
        Header(2, name);
        Card32(0);
        Card32(0);
    }
    std::vector<uint8> Data()
    {
        // Works on a copy, so fData keeps its zero count and more records can be added before the
        // next call.
        std::vector<uint8> data = fData;
        for (int i = 0; i < 4; i++)
            data[8 + size_t(i)] = uint8(fBig ? fCount >> (24 - 8 * i) : fCount >> (8 * i));
        return data;
    }

private:
    bool fBig;
    std::vector<uint8> fData;
    uint32 fCount = 0;
};

TEST(SettingsTest, ReadsIntegersAndStringsInBothByteOrders)
{
    for (bool big : {false, true}) {
        Builder builder(big);
        builder.String("Net/ThemeName", "Light");
        // The color sits before the integers, so they are found only if the parser steps over its
        // 8 value bytes correctly.
        builder.Color("Gtk/Color");
        builder.Integer("Net/DoubleClickTime", 250);
        builder.Integer("Net/DoubleClickDistance", 5);
        std::vector<uint8> data = builder.Data();
        velmoor::x11::XSettings settings;
        ASSERT_TRUE(velmoor::x11::ParseXSettings(data.data(), data.size(), &settings)) << big;
        EXPECT_EQ(settings.integers["Net/DoubleClickTime"], 250);
        EXPECT_EQ(settings.integers["Net/DoubleClickDistance"], 5);
        EXPECT_EQ(settings.strings["Net/ThemeName"], "Light");
    }
}

TEST(SettingsTest, BrokenDataIsRefusedWithoutReadingPastIt)
{
    Builder builder;
    builder.Integer("Net/DoubleClickTime", 250);
    builder.String("Net/ThemeName", "Light");
    std::vector<uint8> good = builder.Data();
    velmoor::x11::XSettings settings;
    // Every truncation fails cleanly.
    for (size_t size = 0; size < good.size(); size++) {
        // The whole is 80 bytes. A cut at 44 ends exactly after the first record and must fail
        // because the count says 2; cuts at 77 to 79 lack nothing but padding and must fail too.
        // At size 0 the pointer may be null.
        std::vector<uint8> cut(good.begin(), good.begin() + long(size));
        EXPECT_FALSE(velmoor::x11::ParseXSettings(cut.data(), cut.size(), &settings)) << size;
    }
    std::vector<uint8> badOrder = good;
    badOrder[0] = 7;
    EXPECT_FALSE(velmoor::x11::ParseXSettings(badOrder.data(), badOrder.size(), &settings));
    std::vector<uint8> badType = good;
    // Byte 12 is the first record's type, right after the header; Builder writes only 0, 1 and 2.
    badType[12] = 9;
    EXPECT_FALSE(velmoor::x11::ParseXSettings(badType.data(), badType.size(), &settings));
    std::vector<uint8> hugeCount = good;
    // All bits set reads the same in either byte order: 4294967295 records announced, two present.
    hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = 0xff;
    EXPECT_FALSE(velmoor::x11::ParseXSettings(hugeCount.data(), hugeCount.size(), &settings));
    // A name length that runs past the end.
    std::vector<uint8> longName = good;
    // A length of 65535 fits in 16 bits, but rounded up with its padding it is 65536, which does
    // not.
    longName[14] = 0xff;
    longName[15] = 0xff;
    EXPECT_FALSE(velmoor::x11::ParseXSettings(longName.data(), longName.size(), &settings));
}

// Which source the device scale comes from, and how a dpi rounds. Each row names what is set;
// an empty name is not set at all.
TEST(SettingsTest, DeviceScaleIsChosenInOrderFromEnvironmentSettingsAndResources)
{
    struct Case
    {
        const char* what;
        const char* environment;
        std::map<std::string, int32> integers;
        const char* resources;
        int32 scale;
    };
    const char* dpi192 = "Xcursor.theme:\tdefault\nXft.dpi:\t192\nXft.antialias:\t1\n";
    // Xft/DPI counts in 1024ths of a dot per inch, and 96 dpi is scale 1. An exact half goes down:
    // 144 / 96 = 1.5 gives 1 and 240 / 96 = 2.5 gives 2, while one 1024th above 144 gives 2. A
    // malformed or out of range environment, a factor of 0 and a dpi of -1 each hand over to the
    // next source.
    const Case cases[] = {
        {"nothing", nullptr, {}, nullptr, 1},
        {"environment", "3", {{"Gdk/WindowScalingFactor", 2}}, dpi192, 3},
        {"environment 1 over the rest", "1", {{"Gdk/WindowScalingFactor", 2}}, dpi192, 1},
        {"malformed environment", "2x", {{"Gdk/WindowScalingFactor", 3}}, nullptr, 3},
        {"environment out of range", "0", {}, dpi192, 2},
        {"environment too large", "64", {}, nullptr, 1},
        {"window scaling factor", nullptr, {{"Gdk/WindowScalingFactor", 2}}, nullptr, 2},
        {"factor over Xft/DPI",
         nullptr,
         {{"Gdk/WindowScalingFactor", 1}, {"Xft/DPI", 192 * 1024}},
         nullptr,
         1},
        {"factor 0 passed over",
         nullptr,
         {{"Gdk/WindowScalingFactor", 0}, {"Xft/DPI", 192 * 1024}},
         nullptr,
         2},
        {"Xft/DPI 192", nullptr, {{"Xft/DPI", 192 * 1024}}, nullptr, 2},
        {"Xft/DPI over resources", nullptr, {{"Xft/DPI", 96 * 1024}}, dpi192, 1},
        {"Xft/DPI -1 (unset)", nullptr, {{"Xft/DPI", -1}}, dpi192, 2},
        {"Xft/DPI 288", nullptr, {{"Xft/DPI", 288 * 1024}}, nullptr, 3},
        {"Xft/DPI 144 rounds down", nullptr, {{"Xft/DPI", 144 * 1024}}, nullptr, 1},
        {"Xft/DPI just over 144", nullptr, {{"Xft/DPI", 144 * 1024 + 1}}, nullptr, 2},
        {"Xft/DPI 240 rounds down", nullptr, {{"Xft/DPI", 240 * 1024}}, nullptr, 2},
        {"Xft/DPI 120", nullptr, {{"Xft/DPI", 120 * 1024}}, nullptr, 1},
        {"resource 192", nullptr, {}, dpi192, 2},
        {"resource with a fraction", nullptr, {}, "Xft.dpi: 191.5\n", 2},
        {"resource 144", nullptr, {}, "Xft.dpi:144", 1},
        {"resource, last line wins", nullptr, {}, "Xft.dpi: 96\nXft.dpi:\t288\n", 3},
        {"resource of another name", nullptr, {}, "Xft.dpiX: 192\n*dpi: 192\n", 1},
        {"malformed resource", nullptr, {}, "Xft.dpi: lots\n", 1},
    };
    for (const Case& c : cases) {
        velmoor::x11::XSettings settings;
        settings.integers = c.integers;
        velmoor::x11::ScaleSources sources;
        sources.environment = c.environment;
        sources.settings = &settings;
        sources.resources = c.resources;
        EXPECT_EQ(velmoor::x11::ChooseDeviceScale(sources), c.scale) << c.what;
    }
    // Each row above passes a settings object, if only an empty one; here the sources stay as
    // constructed.
    EXPECT_EQ(velmoor::x11::ChooseDeviceScale({}), 1);
}

} // namespace
