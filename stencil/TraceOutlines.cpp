/*
 * Turns a bitmask into SVG path elements with libpotrace. The mask's words are handed to potrace
 * as they are, which is why their word type must match. The resulting tree of outlines is walked
 * by AppendSiblings. AppendCurve writes each closed curve as one subpath, with coordinates rounded
 * to hundredths of a pixel. Param and state are owned by unique_ptrs with potrace's own free
 * functions, so every return releases them.
 */
#include "stencil/TraceOutlines.h"

#include <potracelib.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <type_traits>

namespace murolux {

namespace {

// Lets the mask's rows be passed to potrace without copying.
static_assert(std::is_same_v<potrace_word, uint64_t>, "the mask's words are potrace's words");

// A coordinate to a hundredth of a pixel, without trailing zeros.
void AppendNumber(std::string& out, double v) {
  // Rounds once to whole hundredths, so -1.254 gives -125 and "-1.25", 3.5 gives "3.5", 2.0 gives
  // "2", and -0.004 gives "0" without a sign.
  const long long hundredths = std::llround(v * 100.0);
  const long long whole = std::llabs(hundredths) / 100, part = std::llabs(hundredths) % 100;
  char text[32];
  char* p = text;
  if (hundredths < 0) *p++ = '-';
  p = std::to_chars(p, text + sizeof text, whole).ptr;
  if (part != 0) {
    *p++ = '.';
    *p++ = char('0' + part / 10);
    if (part % 10 != 0) *p++ = char('0' + part % 10);
  }
  out.append(text, p);
}

void AppendPoint(std::string& out, const potrace_dpoint_t& point) {
  AppendNumber(out, point.x);
  out += ' ';
  AppendNumber(out, point.y);
}

void AppendCurve(std::string& out, const potrace_curve_t& curve) {
  if (curve.n == 0) return;
  out += 'M';
  // The curve is closed, so it starts at the end point of its last segment.
  AppendPoint(out, curve.c[curve.n - 1][2]);
  for (int i = 0; i < curve.n; ++i) {
    // A corner segment runs through its vertex c[i][1] to its end c[i][2]; other segments are
    // cubic Beziers with two control points and an end.
    if (curve.tag[i] == POTRACE_CORNER) {
      out += 'L';
      AppendPoint(out, curve.c[i][1]);
      out += 'L';
      AppendPoint(out, curve.c[i][2]);
    } else {
      out += 'C';
      for (int k = 0; k < 3; ++k) {
        if (k) out += ' ';
        AppendPoint(out, curve.c[i][k]);
      }
    }
  }
  out += 'Z';
}

// Each outline in one element with its holes, so that the holes stay open;
// the shapes inside the holes follow as outlines of their own.
void AppendSiblings(std::string& out, int& count, const potrace_path_t* path) {
  // An outline's children are its holes, and a hole's children are shapes inside it. Those shapes
  // are written after the element closes, by recursing into each hole's children.
  for (const potrace_path_t* p = path; p; p = p->sibling) {
    out += "<path d=\"";
    AppendCurve(out, p->curve);
    ++count;
    // Holes join their outline's path element so the fill leaves them open; each one still counts
    // in PathCount.
    for (const potrace_path_t* hole = p->childlist; hole; hole = hole->sibling) {
      AppendCurve(out, hole->curve);
      ++count;
    }
    out += "\"/>\n";
    for (const potrace_path_t* hole = p->childlist; hole; hole = hole->sibling)
      AppendSiblings(out, count, hole->childlist);
  }
}

struct TParamDeleter {
  void operator()(potrace_param_t* p) const { potrace_param_free(p); }
};
struct TStateDeleter {
  void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};

}  // namespace

TResult TraceOutlines(const TBitMask& Mask, const TTraceOptions& Options, TTracedOutlines& Out) {
  // Reset first, so a failure or an empty mask leaves an empty result.
  Out = TTracedOutlines{};
  if (Mask.Width() == 0 || Mask.Height() == 0) return TResult::Ok();
  std::unique_ptr<potrace_param_t, TParamDeleter> param(potrace_param_default());
  if (!param) {
    return TResult::Failure("out of memory");
  }
  param->turdsize = Options.SpeckSize;
  param->alphamax = Options.CornerThreshold;
  param->opticurve = Options.OptimiseCurves ? 1 : 0;
  // Maps TTraceOptions onto potrace's parameters one for one.
  param->opttolerance = Options.CurveTolerance;
  // Potrace reads the words and never writes them.
  potrace_bitmap_t bitmap{Mask.Width(), Mask.Height(), Mask.WordsPerRow(), const_cast<potrace_word*>(Mask.Row(0))};
  std::unique_ptr<potrace_state_t, TStateDeleter> state(potrace_trace(param.get(), &bitmap));
  // A null state or a bad status is reported as a failure, and no paths are taken.
  if (!state || state->status != POTRACE_STATUS_OK) {
    return TResult::Failure("tracing failed (out of memory)");
  }
  AppendSiblings(Out.PathElements, Out.PathCount, state->plist);
  return TResult::Ok();
}

}  // namespace murolux
