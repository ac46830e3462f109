/*
 * Makes a poster preview: it shrinks the source to the display size, runs the full conversion on a
 * throwaway layer stack and flattens the result onto white.
 */
#include "proc/PosterPreview.h"

#include "image/TIEBitmap.h"
#include "image/Thumbnail.h"
#include "layers/Flatten.h"
#include "layers/TLayerStack.h"
#include "proc/ProcProgress.h"
#include "proc/TImageProc.h"

namespace murolux {

void ReduceForPreview(const TIEBitmap& Source, int MaxWidth, int MaxHeight, TIEBitmap& Reduced) {
  if (Source.Width() <= MaxWidth && Source.Height() <= MaxHeight) {
    Reduced.Assign(Source);
    return;
  }
  MakeThumbnail(Source, MaxWidth, MaxHeight, Reduced);
}

TResult ConvertForPreview(const TIEBitmap& Reduced, int SourceWidth, const TPosterOptions& Options,
                          TIEBitmap& Result, const TCancelledFn& cancelled) {
  if (Reduced.IsEmpty() || SourceWidth < 1) return TResult::Failure("the picture is empty");
  auto stop = [&] { return cancelled && cancelled(); };
  TLayerStack view;
  TImageProc proc(view);
  // The stack is thrown away afterwards, so no undo snapshots are taken.
  proc.SetAutoUndo(false);
  view.IEBitmap()->Assign(Reduced);
  TPosterOptions options = Options;
  // A source 4000 pixels wide, reduced to 800, scales the radius by 0.2, so Smoothing 10 blurs by
  // 2, as it would look at full size.
  options.SmoothingScale *= double(Reduced.Width()) / SourceWidth;
  try {
    StartConversion(proc, options, [&](const char*) {
      if (stop()) throw TIEOperationCancelled{};
    });
  } catch (const TIEOperationCancelled&) {
    return TResult::Cancel();
  }
  // onStep runs only before a step starts, so a cancel made during the last step is caught here.
  if (stop()) return TResult::Cancel();
  if (!FlattenOntoWhite(view, Result)) return TResult::Failure("the poster is too large to draw");
  return TResult::Ok();
}

TResult MakePosterPreview(const TIEBitmap& Source, int MaxWidth, int MaxHeight, const TPosterOptions& Options,
                          TIEBitmap& Result, const TCancelledFn& cancelled) {
  TIEBitmap reduced;
  ReduceForPreview(Source, MaxWidth, MaxHeight, reduced);
  return ConvertForPreview(reduced, Source.Width(), Options, Result, cancelled);
}

}  // namespace murolux
