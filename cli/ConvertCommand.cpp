// murolux convert IN OUT [options]: the whole poster workflow on IN, then the
// flattened picture saved as OUT.

#include <malloc.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/PosterArgs.h"
#include "cli/ProgressBar.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"

namespace murolux::cli {

int RunConvert(const std::vector<std::string>& args) {
  TPosterArgs poster;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const TOptionParse parsed = ParsePosterOption("convert", args, i, poster);
    if (parsed == TOptionParse::Bad) return kExitUsage;
    if (parsed == TOptionParse::Taken) continue;
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "murolux: convert: unknown option '%s'\n", a.c_str());
      return PrintUsage(true);
    }
    files.push_back(a);
  }
  if (files.size() != 2) return PrintUsage(true);

  // Freed working images stay with the allocator for the next step, which then
  // reuses pages already mapped instead of faulting fresh ones in.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);

  TDocument view;
  {
    TImageIO input(view.IEBitmap());
    if (!LoadFileArg(input, files[0])) return kExitCannotRead;
    view.SetDPI(input.Params().DpiX(), input.Params().DpiY());
  }
  TProgressBar bar("convert");
  MakePoster(view, poster, bar);

  TIEBitmap flat;
  // A photograph hidden under an opaque layer adds nothing to the picture, so
  // its store takes the picture instead of a fourth full-size image.
  TIEBitmap& photo = *view.Layers(0)->Bitmap();
  const bool intoPhoto = view.LayerHiddenInDrawing(0);
  FlattenOntoWhite(view, intoPhoto ? photo : flat);
  if (intoPhoto) flat.ExchangeStore(photo);
  view.LayersClear();  // the layers are no longer needed while the picture is written
  TImageIO output(&flat);
  // The poster prints at the photograph's size.
  output.Params().SetDpiX(view.DpiX());
  output.Params().SetDpiY(view.DpiY());
  return SaveFileArg(output, files[1]) ? kExitOk : kExitCannotWrite;
}

}  // namespace murolux::cli
