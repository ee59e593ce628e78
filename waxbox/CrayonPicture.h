// The crayon pictures' letters and the small crayon, whose top the tall selected crayon
// repeats. T is transparent, where the crayon's color shows; K black; M a middle grey; G the
// light grey of the panel around the crayon.
#ifndef CRAYON_PICTURE_H
#define CRAYON_PICTURE_H

#include "RunTablePicture.h"

#include <GraphicsDefs.h>

inline constexpr uint8 kCrayonTransparent = B_TRANSPARENT_MAGIC_CMAP8;
inline constexpr uint8 kCrayonMiddleGrey = 16;

inline constexpr PictureKey kCrayonKey[] = {
    {'T', kCrayonTransparent}, {'K', 0}, {'M', kCrayonMiddleGrey}, {'G', 27}};

// An upright crayon: a tip widening in steps of four rows, a shoulder line, the body, a paper
// wrapper crossed by a wavy stripe, and the body again, open at the bottom.
inline constexpr auto kSmallCrayonPicture =
    RunTablePicture<20, 45>(kCrayonKey)
        .Rows(0, 0, "G 0-19")
        .Rows(1, 1, "G 0-7, K 8-11, G 12-19")
        .Rows(2, 4, "G 0-6, K 7, T 8-11, K 12, G 13-19")
        .Rows(5, 8, "G 0-5, K 6, T 7-12, K 13, G 14-19")
        .Rows(9, 12, "G 0-4, K 5, T 6-13, K 14, G 15-19")
        .Rows(13, 16, "G 0-3, K 4, T 5-14, K 15, G 16-19")
        .Rows(17, 20, "G 0-2, K 3, T 4-15, K 16, G 17-19")
        .Rows(21, 21, "G 0-1, K 2-17, G 18-19")
        .Rows(22, 29, "G 0, K 1, T 2-17, K 18, G 19")
        .Rows(30, 31, "G 0, K 1-18, G 19")
        .Rows(32, 32, "G 0, K 1, T 2-4, K 5-18, G 19")
        .Rows(33, 33, "G 0, K 1, T 2-7, K 8-16, T 17, K 18, G 19")
        .Rows(34, 34, "G 0, K 1, T 2-10, K 11-13, T 14-17, K 18, G 19")
        .Rows(35, 35, "G 0, K 1-4, T 5-17, K 18, G 19")
        .Rows(36, 36, "G 0, K 1-7, T 8-16, K 17-18, G 19")
        .Rows(37, 37, "G 0, K 1-10, T 11-13, K 14-18, G 19")
        .Rows(38, 40, "G 0, K 1-18, G 19")
        .Rows(41, 43, "G 0, K 1, T 2-17, K 18, G 19")
        .Rows(44, 44, "G 0-19");

#endif // CRAYON_PICTURE_H
