// RunTablePicture: a small 8-bit color-mapped picture written the way one describes it by
// hand, as the runs of equal pixels of its rows, and expanded into its pixel array while the
// program is compiled. Each letter of the runs stands for one index of the system color map.
//
//     constexpr PictureKey kKey[] = {{'T', B_TRANSPARENT_MAGIC_CMAP8}, {'K', 0}, {'G', 27}};
//     constexpr auto kPicture = RunTablePicture<20, 45>(kKey)
//                                   .Rows(0, 0, "G 0-19")
//                                   .Rows(1, 44, "G 0-7, K 8-11, T 12, G 13-19");
//     constexpr auto kBits = kPicture.Pixels(); // 900 bytes, rows from the top
//     constexpr auto kRows = kPicture.RowTable<kPicture.DistinctRowCount()>(); // 2 rows, 85 bytes
//
// Everything is checked as it is compiled: a row whose runs leave a column out, cover one
// twice or go right to left, a letter the key lacks, a row given twice and a pixel never given
// all stop the build.
#ifndef RUN_TABLE_PICTURE_H
#define RUN_TABLE_PICTURE_H

#include <SupportDefs.h>

#include <array>
#include <cstddef>
#include <string_view>

struct PictureKey
{
    char letter;
    uint8 index; // into the system color map
};

// A picture kept as its distinct rows and, for each of its rows, which one it is: a picture
// whose rows repeat in a fraction of its pixels' bytes.
template <int32 Width, int32 Height, int32 RowCount>
struct RowTablePicture
{
    static_assert(RowCount > 0 && RowCount <= 256);

    std::array<uint8, size_t(Width) * size_t(RowCount)> rows;
    std::array<uint8, size_t(Height)> rowOf;
};

template <int32 Width, int32 Height>
class RunTablePicture
{
    static_assert(Width > 0 && Height > 0);

public:
    using Bits = std::array<uint8, size_t(Width) * size_t(Height)>;
    static constexpr int32 kMaxKeys = 8;

    template <size_t KeyCount>
    consteval explicit RunTablePicture(const PictureKey (&key)[KeyCount])
        : fKey(), fKeyCount(static_cast<int32>(KeyCount)), fBits(), fGiven()
    {
        static_assert(KeyCount > 0 && KeyCount <= size_t(kMaxKeys));
        for (size_t i = 0; i < KeyCount; i++)
            fKey[i] = key[i];
    }

    // Rows first to last (counted from 0, inclusive) each hold the runs: a letter and its
    // columns, "G 0-7, K 8, T 9-19", every column once, from left to right.
    consteval RunTablePicture Rows(int32 first, int32 last, std::string_view runs) const
    {
        RunTablePicture picture = *this;
        for (int32 y = picture._CheckRows(first, last); y <= last; y++)
            picture._SetRow(y, runs);
        return picture;
    }

    // Rows first to last are those of another picture of the same width, at the same rows.
    template <int32 OtherHeight>
    consteval RunTablePicture CopyRows(const RunTablePicture<Width, OtherHeight>& from, int32 first,
                                       int32 last) const
    {
        return CopyRowsTo(from, first, last, first);
    }

    // Rows first to last of another picture of the same width, placed from row to down.
    template <int32 OtherHeight>
    consteval RunTablePicture CopyRowsTo(const RunTablePicture<Width, OtherHeight>& from,
                                         int32 first, int32 last, int32 to) const
    {
        RunTablePicture picture = *this;
        if (first < 0 || last < first || last >= OtherHeight)
            throw "rows beyond the other picture";
        for (int32 y = picture._CheckRows(to, to + last - first); y <= to + last - first; y++) {
            for (int32 x = 0; x < Width; x++)
                picture._Set(x, y, from.At(x, y - to + first));
        }
        return picture;
    }

    // In rows first to last, every pixel of index from becomes to.
    consteval RunTablePicture Replace(int32 first, int32 last, uint8 from, uint8 to) const
    {
        if (first < 0 || last < first || last >= Height)
            throw "rows outside the picture";
        RunTablePicture picture = *this;
        for (int32 y = first; y <= last; y++) {
            for (int32 x = 0; x < Width; x++) {
                uint8& pixel = picture.fBits[_Offset(x, y)];
                if (pixel == from)
                    pixel = to;
            }
        }
        return picture;
    }

    // The pixel at column x of row y, which must have been given.
    consteval uint8 At(int32 x, int32 y) const
    {
        if (x < 0 || x >= Width || y < 0 || y >= Height || !fGiven[_Offset(x, y)])
            throw "a pixel that was never given";
        return fBits[_Offset(x, y)];
    }

    // Every pixel, rows from the top, each row from the left.
    consteval Bits Pixels() const
    {
        for (bool given : fGiven) {
            if (!given)
                throw "a pixel that was never given";
        }
        return fBits;
    }

    // How many different rows the picture has, every pixel given.
    consteval int32 DistinctRowCount() const
    {
        Pixels();
        std::array<int32, size_t(Height)> distinct{};
        std::array<int32, size_t(Height)> rowOf{};
        return _DistinctRows(&distinct, &rowOf);
    }

    // The picture as its distinct rows, in the order they first come; RowCount is
    // DistinctRowCount().
    template <int32 RowCount>
    consteval RowTablePicture<Width, Height, RowCount> RowTable() const
    {
        std::array<int32, size_t(Height)> distinct{};
        std::array<int32, size_t(Height)> rowOf{};
        Pixels();
        if (RowCount != _DistinctRows(&distinct, &rowOf))
            throw "the count of distinct rows is another";
        RowTablePicture<Width, Height, RowCount> table{};
        for (int32 i = 0; i < RowCount; i++) {
            for (int32 x = 0; x < Width; x++) {
                table.rows[size_t(i) * size_t(Width) + size_t(x)] =
                    fBits[_Offset(x, distinct[size_t(i)])];
            }
        }
        for (int32 y = 0; y < Height; y++) {
            table.rowOf[size_t(y)] = static_cast<uint8>(rowOf[size_t(y)]);
            for (int32 x = 0; x < Width; x++) {
                if (table.rows[size_t(rowOf[size_t(y)]) * size_t(Width) + size_t(x)] !=
                    fBits[_Offset(x, y)])
                    throw "a row of the table is not the picture's";
            }
        }
        return table;
    }

private:
    // The first row of each distinct one, and for each row which distinct one it is; returns
    // how many there are.
    constexpr int32 _DistinctRows(std::array<int32, size_t(Height)>* distinct,
                                  std::array<int32, size_t(Height)>* rowOf) const
    {
        int32 count = 0;
        for (int32 y = 0; y < Height; y++) {
            int32 found = -1;
            for (int32 i = 0; i < count && found < 0; i++) {
                int32 other = (*distinct)[size_t(i)];
                bool same = true;
                for (int32 x = 0; x < Width && same; x++)
                    same = fBits[_Offset(x, other)] == fBits[_Offset(x, y)];
                if (same)
                    found = i;
            }
            if (found < 0) {
                found = count++;
                (*distinct)[size_t(found)] = y;
            }
            (*rowOf)[size_t(y)] = found;
        }
        return count;
    }

    static constexpr size_t _Offset(int32 x, int32 y)
    {
        return size_t(y) * size_t(Width) + size_t(x);
    }

    constexpr int32 _CheckRows(int32 first, int32 last) const
    {
        if (first < 0 || last < first || last >= Height)
            throw "rows outside the picture";
        return first;
    }

    constexpr void _Set(int32 x, int32 y, uint8 index)
    {
        if (fGiven[_Offset(x, y)])
            throw "a pixel given twice";
        fGiven[_Offset(x, y)] = true;
        fBits[_Offset(x, y)] = index;
    }

    constexpr uint8 _Index(char letter) const
    {
        for (int32 i = 0; i < fKeyCount; i++) {
            if (fKey[size_t(i)].letter == letter)
                return fKey[size_t(i)].index;
        }
        throw "a letter the key does not have";
    }

    static constexpr void _SkipBlanks(std::string_view text, size_t* at)
    {
        while (*at < text.size() && (text[*at] == ' ' || text[*at] == ','))
            (*at)++;
    }

    static constexpr int32 _Number(std::string_view text, size_t* at)
    {
        if (*at >= text.size() || text[*at] < '0' || text[*at] > '9')
            throw "a column number was expected";
        int32 value = 0;
        while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9')
            value = value * 10 + (text[(*at)++] - '0');
        return value;
    }

    constexpr void _SetRow(int32 y, std::string_view runs)
    {
        int32 next = 0; // the first column not yet given
        size_t at = 0;
        for (_SkipBlanks(runs, &at); at < runs.size(); _SkipBlanks(runs, &at)) {
            uint8 index = _Index(runs[at++]);
            while (at < runs.size() && runs[at] == ' ')
                at++;
            int32 from = _Number(runs, &at);
            int32 to = from;
            if (at < runs.size() && runs[at] == '-') {
                at++;
                to = _Number(runs, &at);
            }
            if (from != next || to < from || to >= Width)
                throw "runs must cover the row from left to right, each column once";
            for (int32 x = from; x <= to; x++)
                _Set(x, y, index);
            next = to + 1;
        }
        if (next != Width)
            throw "the runs leave the end of the row out";
    }

    std::array<PictureKey, size_t(kMaxKeys)> fKey;
    int32 fKeyCount;
    Bits fBits;
    std::array<bool, size_t(Width) * size_t(Height)> fGiven;
};

#endif // RUN_TABLE_PICTURE_H
