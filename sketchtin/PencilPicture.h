// The pencil pictures' letters and the small pencil, whose point the tall selected pencil
// repeats. T is transparent, where the pencil's color shows; D the dark grey outline; W the bare
// wood of the sharpened end; G the light grey of the panel around the pencil.
#ifndef PENCIL_PICTURE_H
#define PENCIL_PICTURE_H

#include "RunTablePicture.h"

#include <GraphicsDefs.h>

inline constexpr PictureKey kPencilKey[] = {
    {'T', B_TRANSPARENT_MAGIC_CMAP8}, {'D', 9}, {'W', 91}, {'G', 27}};

// An upright pencil: the colored lead at the point, the cone of bare wood below it and the
// colored body, open at the bottom.
inline constexpr auto kSmallPencilPicture =
    RunTablePicture<20, 45>(kPencilKey)
        .Rows(0, 0, "G 0-8, D 9-10, G 11-19")
        .Rows(1, 1, "G 0-7, D 8, T 9-10, D 11, G 12-19")
        .Rows(2, 4, "G 0-6, D 7, T 8-11, D 12, G 13-19")
        .Rows(5, 8, "G 0-5, D 6, T 7-12, D 13, G 14-19")
        .Rows(9, 11, "G 0-4, D 5, T 6-13, D 14, G 15-19")
        .Rows(12, 12, "G 0-4, D 5, W 6, T 7-12, W 13, D 14, G 15-19")
        .Rows(13, 16, "G 0-3, D 4, W 5-14, D 15, G 16-19")
        .Rows(17, 19, "G 0-2, D 3, W 4-15, D 16, G 17-19")
        .Rows(20, 21, "G 0-1, D 2, W 3-16, D 17, G 18-19")
        .Rows(22, 23, "G 0, D 1, W 2-17, D 18, G 19")
        .Rows(24, 24, "G 0, D 1, W 2, T 3-16, W 17, D 18, G 19")
        .Rows(25, 43, "G 0, D 1, T 2-17, D 18, G 19")
        .Rows(44, 44, "G 0-19");

#endif // PENCIL_PICTURE_H
