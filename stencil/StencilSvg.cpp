/*
 * Writes the SVG documents of a stencil set. Each document's header gives the physical size in
 * millimetres from the DPI and a viewBox in pixels. A sheet fills its traced paths black and can
 * add four registration marks outside the picture's corners, with the canvas widened by
 * RegistrationMargin to hold them. The poster stacks one group per colour, the first as a full
 * rectangle and each later one from Layers. MarkSize is the one source of the marks' sizes, for
 * both the margin and the drawing.
 */
#include "stencil/StencilSvg.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace murolux {

namespace {

// Millimetres to the thousandth, without trailing zeros.
std::string Millimetres(int pixels, int dpi) {
  // At 300 dpi, 600 pixels give 50.800, trimmed to "50.8mm"; a dpi below 1 counts as 1.
  char text[32];
  // to_chars, unlike printf, ignores the locale's decimal comma.
  const auto end =
      std::to_chars(text, text + sizeof text, pixels * 25.4 / std::max(1, dpi), std::chars_format::fixed, 3).ptr;
  // Fixed format with three decimals always writes a point, so trimming zeros stops at it at the
  // latest.
  std::string s(text, end);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + "mm";
}

// The opening tag for a canvas reaching margin pixels beyond the picture on every side.
void WriteHeader(std::ostream& out, const TSvgPage& page, int margin) {
  // The viewBox starts at -margin, so path coordinates stay in the picture's own pixels while the
  // canvas grows on all sides.
  const int w = page.Width + 2 * margin, h = page.Height + 2 * margin;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << Millimetres(w, page.DpiX)
      << "\" height=\"" << Millimetres(h, page.DpiY) << "\" viewBox=\"" << -margin << ' ' << -margin << ' ' << w
      << ' ' << h << "\">\n";
}

struct TMarkSize {
  int Length, Gap, Stroke;
};

TMarkSize MarkSize(const TSvgPage& page) {
  // One twentieth of the shorter side, kept within 12 to 240 pixels: a 1000 x 800 picture gives
  // length 40, gap 10 and stroke 2.
  const int length = std::clamp(std::min(page.Width, page.Height) / 20, 12, 240);
  return {length, length / 4, std::max(1, length / 16)};
}

// A crosshair with a ring, centred at (cx, cy), all closed outlines.
void WriteMark(std::ostream& out, const TMarkSize& size, double cx, double cy) {
  // Two bars of width Stroke crossing at the centre, each drawn as a closed rectangle.
  const double arm = size.Length / 2.0, t = size.Stroke / 2.0;
  const double outer = size.Length / 4.0, inner = outer - size.Stroke;
  out << "<path d=\"M" << cx - arm << ' ' << cy - t << 'H' << cx + arm << 'V' << cy + t << 'H' << cx - arm << 'Z'
      << 'M' << cx - t << ' ' << cy - arm << 'H' << cx + t << 'V' << cy + arm << 'H' << cx - t << "Z\"/>\n";
  out << "<path fill-rule=\"evenodd\" d=\"";
  // Each circle is two half-circle arcs, because one arc whose start equals its end draws nothing.
  // With evenodd, only the band between the outer and inner circle is filled.
  for (double r : {outer, inner})
    out << 'M' << cx - r << ' ' << cy << 'a' << r << ' ' << r << " 0 1 0 " << 2 * r << " 0a" << r << ' ' << r
        << " 0 1 0 " << -2 * r << " 0Z";
  out << "\"/>\n";
}

}  // namespace

std::string HexColour(TRGB c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

int RegistrationMargin(const TSvgPage& Page) {
  const TMarkSize size = MarkSize(Page);
  return size.Length + 2 * size.Gap;
}

void WriteSheetSvg(std::ostream& Out, const TSvgPage& Page, const std::string& PathElements, bool Registration) {
  // With marks, the margin of 1000 x 800 is 40 + 2 * 10 = 60 pixels on every side.
  WriteHeader(Out, Page, Registration ? RegistrationMargin(Page) : 0);
  Out << "<g fill=\"#000000\">\n" << PathElements << "</g>\n";
  if (Registration) {
    const TMarkSize size = MarkSize(Page);
    // Mark centres lie gap + length / 2 beyond each corner, so a mark spans gap to gap + length
    // outside the picture, and the margin leaves one more gap.
    const double off = size.Gap + size.Length / 2.0;
    Out << "<g id=\"registration\" fill=\"#000000\">\n";
    for (double cy : {-off, Page.Height + off})
      for (double cx : {-off, Page.Width + off}) WriteMark(Out, size, cx, cy);
    Out << "</g>\n";
  }
  Out << "</svg>\n";
}

void WritePosterSvg(std::ostream& Out, const TSvgPage& Page, const std::vector<TRGB>& Colours,
                    const std::vector<std::string>& Layers) {
  WriteHeader(Out, Page, 0);
  for (size_t i = 0; i < Colours.size(); ++i) {
    const std::string hex = HexColour(Colours[i]);
    char id[16];
    std::snprintf(id, sizeof id, "colour-%02d", int(i + 1));
    Out << "<g id=\"" << id << "\" fill=\"" << hex << "\">\n<title>" << hex << "</title>\n";
    // The lightest colour needs no outline; it fills the whole picture under the others.
    if (i == 0) Out << "<rect width=\"" << Page.Width << "\" height=\"" << Page.Height << "\"/>\n";
    else Out << Layers[i - 1];
    Out << "</g>\n";
  }
  Out << "</svg>\n";
}

}  // namespace murolux
