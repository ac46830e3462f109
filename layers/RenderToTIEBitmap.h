#pragma once
// Drawing one bitmap into an ie24RGB bitmap with scaling, opacity, alpha and a
// layer's blend operation: what compositing the layer stack is made of.

#include "image/IETypes.h"
#include "image/TResampleFilter.h"
#include "layers/TIERenderOperation.h"
#include "layers/TIERenderTables.h"

namespace murolux {

class TIEBitmap;

// Draws the source rectangle of Source into the destination rectangle of Dest
// with nearest-neighbour scaling or Filter, opacity, alpha and a blend operation.
// Tables, when given, keep the row and column tables for later drawings of the
// same geometry; UpdRect (inclusive), when given, limits the drawn pixels.
// Source is marked read-only while it is drawn.
void RenderToTIEBitmap(TIEBitmap& Source, TIEBitmap& Dest, TIERenderTables* Tables, const TRect* UpdRect, int xDst,
                       int yDst, int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc, int dySrc, bool EnableAlpha,
                       bool SolidBackground, int Transparency, TResampleFilter Filter,
                       TIERenderOperation RenderOperation);
void RenderToTIEBitmapEx(TIEBitmap& Source, TIEBitmap& Dest, int xDst, int yDst, int dxDst, int dyDst, int xSrc,
                         int ySrc, int dxSrc, int dySrc, int Transparency = 255,
                         TResampleFilter Filter = TResampleFilter::rfNone,
                         TIERenderOperation RenderOperation = TIERenderOperation::ielNormal);

// Draws Bitmap into Dest (ie24RGB) and composes Dest's alpha channel; a size of
// -1 means the source's own.
void MergeWithAlpha(TIEBitmap& Dest, TIEBitmap& Bitmap, int DstX, int DstY, int DstWidth, int DstHeight,
                    int Transparency, TResampleFilter ResampleFilter, TIERenderOperation Operation);

}  // namespace murolux
