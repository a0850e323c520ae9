#pragma once
// The image lists every data grid of the process shares: the record-state indicator images and
// the drop-position arrows of a dragged title. The first live grid makes them and the last one
// frees them; a grid counts itself in when it is made and out when it is freed.
//
// Indicator images, in order: current record, record being edited, record being inserted,
// selected record, selected current record. Arrows: right, then left. Every image is black on
// white; white is transparent.

#include "platform/gdi/colors.h"

class TCanvas;
class TImageList;

inline constexpr int kvIndicatorArrow = 0;
inline constexpr int kvIndicatorEdit = 1;
inline constexpr int kvIndicatorInsert = 2;
inline constexpr int kvIndicatorMultiSelect = 3;
inline constexpr int kvIndicatorMultiArrow = 4;

void kvLoadGridImageLists();
void kvFreeGridImageLists();
// The live grids counted in.
int kvGridImageListUsers();
// Nil while no grid lives.
TImageList* kvGridIndicatorImages();
TImageList* kvGridScrollArrowImages();
// Draws indicator image Index at (X, Y) with its black pixels in Color.
void kvDrawIndicatorImage(TCanvas* Canvas, int X, int Y, int Index, TColor Color);
