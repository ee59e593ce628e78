// The desktop settings (XSETTINGS) parser, with well-formed and broken property data.
#include "x11/Settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
        for (int i = 0; i < 4; i++)
            fData.push_back(uint8(fBig ? v >> (24 - 8 * i) : v >> (8 * i)));
    }
    void Padded(const std::string& s)
    {
        fData.insert(fData.end(), s.begin(), s.end());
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
        std::vector<uint8> cut(good.begin(), good.begin() + long(size));
        EXPECT_FALSE(velmoor::x11::ParseXSettings(cut.data(), cut.size(), &settings)) << size;
    }
    std::vector<uint8> badOrder = good;
    badOrder[0] = 7;
    EXPECT_FALSE(velmoor::x11::ParseXSettings(badOrder.data(), badOrder.size(), &settings));
    std::vector<uint8> badType = good;
    badType[12] = 9;
    EXPECT_FALSE(velmoor::x11::ParseXSettings(badType.data(), badType.size(), &settings));
    std::vector<uint8> hugeCount = good;
    hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = 0xff;
    EXPECT_FALSE(velmoor::x11::ParseXSettings(hugeCount.data(), hugeCount.size(), &settings));
    // A name length that runs past the end.
    std::vector<uint8> longName = good;
    longName[14] = 0xff;
    longName[15] = 0xff;
    EXPECT_FALSE(velmoor::x11::ParseXSettings(longName.data(), longName.size(), &settings));
}

} // namespace
