/*
 * Parses a Netpbm header into a THeader and checks it before any pixel is read. ParseHeader checks
 * the two-byte magic, then hands a TCursor either to the classic parser for P1-P6, which reads
 * width, height and maxval as numbers separated by white space and comments, or to the PAM parser
 * for P7, which reads keyword lines up to ENDHDR. Both fill the same THeader and append each
 * comment they pass to its Comments. ParseHeader then checks the size, the maxval and the raster
 * length, so the reader can take raw rows without further bounds checks.
 */
#include <cctype>
#include <optional>

#include "image/Limits.h"
#include "io/pnm/PNMCodec.h"
#include "io/pnm/PNMFormat.h"

namespace murolux::pnm {

namespace {

// Digit runs stop here, so a long run of digits fails instead of overflowing int64_t, and the
// later range checks still see a usable number.
constexpr int64_t kMaxHeaderNumber = int64_t(1) << 40;  // far above any valid value

// A read position over the header bytes. Peek does no bounds check, so each caller tests AtEnd
// before it.
class TCursor {
 public:
  TCursor(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
  bool AtEnd() const { return fPos >= fSize; }
  uint8_t Peek() const { return fData[fPos]; }
  size_t Pos() const { return fPos; }
  void Advance() { ++fPos; }

  // The rest of the line, without the line break, which is consumed.
  std::string ReadLine() {
    size_t start = fPos;
    while (!AtEnd() && Peek() != '\n' && Peek() != '\r') Advance();
    std::string line(reinterpret_cast<const char*>(fData) + start, fPos - start);
    // A CRLF pair counts as one break, and a lone CR or LF counts as one too.
    if (!AtEnd() && Peek() == '\r') Advance();
    if (!AtEnd() && Peek() == '\n') Advance();
    return line;
  }

  // Skips white space and "#" comments, which go to comments.
  void SkipSpaceAndComments(std::vector<std::string>& comments) {
    while (!AtEnd()) {
      if (IsSpace(Peek())) {
        Advance();
      } else if (Peek() == '#') {
        Advance();
        // The text after '#' up to the line end. CommentText drops a single leading space, so "#
        // hello" is stored as "hello".
        comments.push_back(CommentText(ReadLine()));
      } else {
        break;
      }
    }
  }

  // A decimal number of at most kMaxHeaderNumber; empty when there is none.
  std::optional<int64_t> ReadNumber() {
    if (AtEnd() || !std::isdigit(Peek())) return std::nullopt;
    int64_t v = 0;
    while (!AtEnd() && std::isdigit(Peek())) {
      v = v * 10 + (Peek() - '0');
      // The test runs after every digit, so v is at most 2^40 before the multiply and the product
      // cannot overflow.
      if (v > kMaxHeaderNumber) return std::nullopt;
      Advance();
    }
    return v;
  }

  static std::string CommentText(std::string text) {
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
  }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fPos = 0;
};

// Reads a P1-P6 header. Bitmaps (P1, P4) have only width and height, and their MaxVal is fixed at
// 1. Comments may come before each number.
bool ParseClassicHeader(TCursor& cur, THeader& h, std::string& error) {
  const bool bitmap = h.Kind == 1 || h.Kind == 4;
  std::optional<int64_t> values[3];
  const int count = bitmap ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    cur.SkipSpaceAndComments(h.Comments);
    values[i] = cur.ReadNumber();
    if (!values[i]) {
      // At the end of the data the missing number counts as a truncation. Otherwise a non-digit
      // stood where a number belongs, or the number passed kMaxHeaderNumber.
      error = cur.AtEnd() ? "truncated header" : "invalid header number";
      return false;
    }
  }
  h.Width = *values[0];
  h.Height = *values[1];
  // Clamped so that a huge maxval still fits an int and is rejected by the 1..65535 check in
  // ParseHeader instead of wrapping.
  h.MaxVal = bitmap ? 1 : int(std::min<int64_t>(*values[2], INT32_MAX));
  h.Tuple = bitmap                         ? TTupleType::BlackAndWhite
            : (h.Kind == 2 || h.Kind == 5) ? TTupleType::Grayscale
                                           : TTupleType::RGB;
  // Raw rasters start after exactly one white-space character.
  if (!h.Plain()) {
    // Plain forms consume nothing more here, because the reader skips the white space and comments
    // before the first sample itself.
    if (cur.AtEnd() || !IsSpace(cur.Peek())) {
      error = "truncated header";
      return false;
    }
    cur.Advance();
  }
  return true;
}

// An exact, case-sensitive match against the five spellings of TupleTypeName.
bool TupleFromName(const std::string& name, TTupleType& out) {
  for (TTupleType t : {TTupleType::BlackAndWhite, TTupleType::Grayscale, TTupleType::RGB,
                       TTupleType::GrayscaleAlpha, TTupleType::RGBAlpha}) {
    if (TupleTypeName(t) == name) {
      out = t;
      return true;
    }
  }
  return false;
}

// Reads the P7 keyword lines until ENDHDR. WIDTH, HEIGHT, DEPTH and MAXVAL each take a plain
// decimal value, and a later line overrides an earlier one. Any other keyword fails.
bool ParsePAMHeader(TCursor& cur, THeader& h, std::string& error) {
  // -1 marks a field that has not been seen yet.
  int64_t width = -1, height = -1, depth = -1, maxval = -1;
  std::string tupleType;
  while (true) {
    if (cur.AtEnd()) {
      error = "truncated header: no ENDHDR";
      return false;
    }
    std::string line = cur.ReadLine();
    size_t start = line.find_first_not_of(" \t\v\f");
    if (start == std::string::npos) continue;
    if (line[start] == '#') {
      h.Comments.push_back(TCursor::CommentText(line.substr(start + 1)));
      continue;
    }
    size_t keyEnd = line.find_first_of(" \t\v\f", start);
    std::string key = line.substr(start, keyEnd == std::string::npos ? std::string::npos : keyEnd - start);
    std::string value;
    if (keyEnd != std::string::npos) {
      size_t vs = line.find_first_not_of(" \t\v\f", keyEnd);
      size_t ve = line.find_last_not_of(" \t\v\f");
      if (vs != std::string::npos) value = line.substr(vs, ve - vs + 1);
    }
    if (key == "ENDHDR") break;
    if (key == "TUPLTYPE") {
      // Repeated TUPLTYPE lines are joined with one space. "RGB" followed by "ALPHA" gives "RGB
      // ALPHA", which matches no known name.
      tupleType += tupleType.empty() ? value : " " + value;
      continue;
    }
    int64_t* target = key == "WIDTH"    ? &width
                      : key == "HEIGHT" ? &height
                      : key == "DEPTH"  ? &depth
                      : key == "MAXVAL" ? &maxval
                                        : nullptr;
    if (target == nullptr) {
      error = "unknown PAM header line '" + key + "'";
      return false;
    }
    // A second cursor over the value alone. Requiring AtEnd after the number rejects trailing text
    // such as "640x".
    TCursor number(reinterpret_cast<const uint8_t*>(value.data()), value.size());
    std::optional<int64_t> v = number.ReadNumber();
    if (!v || !number.AtEnd()) {
      error = "invalid PAM " + key + " '" + value + "'";
      return false;
    }
    *target = *v;
  }
  if (width < 0 || height < 0 || depth < 0 || maxval < 0) {
    error = "PAM header lacks WIDTH, HEIGHT, DEPTH or MAXVAL";
    return false;
  }
  h.Width = width;
  h.Height = height;
  h.MaxVal = int(std::min<int64_t>(maxval, INT32_MAX));
  if (tupleType.empty()) {
    // Without TUPLTYPE the depth picks the type: 1 is gray (bilevel when MAXVAL is 1), 2 is gray
    // with alpha, 3 is RGB and 4 is RGB with alpha.
    constexpr TTupleType byDepth[] = {TTupleType::Grayscale, TTupleType::GrayscaleAlpha, TTupleType::RGB,
                                      TTupleType::RGBAlpha};
    if (depth < 1 || depth > 4) {
      error = "unsupported PAM depth " + std::to_string(depth);
      return false;
    }
    h.Tuple = depth == 1 && maxval == 1 ? TTupleType::BlackAndWhite : byDepth[depth - 1];
  } else if (!TupleFromName(tupleType, h.Tuple)) {
    error = "unsupported PAM tuple type '" + tupleType + "'";
    return false;
  }
  // This also catches a named type whose sample count differs from DEPTH, for example RGB with
  // DEPTH 4.
  if (depth != h.Depth()) {
    error = "PAM depth " + std::to_string(depth) + " does not match " + tupleType;
    return false;
  }
  if (h.Tuple == TTupleType::BlackAndWhite && h.MaxVal != 1) {
    error = "BLACKANDWHITE needs MAXVAL 1";
    return false;
  }
  return true;
}

// The fewest raster bytes the header's image can occupy.
std::optional<int64_t> MinimumRasterBytes(const THeader& h) {
  // P4 rows are padded to whole bytes, so 10 x 3 pixels need 2 x 3 = 6 bytes.
  if (h.Kind == 4) return CheckedMul((h.Width + 7) / 8, h.Height);
  std::optional<int64_t> samples = CheckedMul(CheckedMul(h.Width, h.Height).value_or(-1), h.Depth());
  // An empty product makes ParseHeader report "too many". Raw example: P6 with maxval 1000 at 100
  // x 10 needs 100 x 10 x 3 x 2 = 6000 bytes. PAM counts as raw here.
  if (!samples) return std::nullopt;
  // A plain sample takes at least one character.
  return h.Plain() ? samples : CheckedMul(*samples, h.BytesPerSample());
}

}  // namespace

// Resetting first means a failed parse leaves no values from an earlier call.
bool ParseHeader(const uint8_t* data, size_t size, THeader& h, std::string& error) {
  h = THeader{};
  if (!IETryPNM(data, size)) {
    error = "not a Netpbm file";
    return false;
  }
  h.Kind = data[1] - '0';
  TCursor cur(data, size);
  // Steps over the 'P' and the digit that IETryPNM has already checked.
  cur.Advance();
  cur.Advance();
  if (h.Kind == 7) {
    // Drops the rest of the P7 line. IETryPNM has made sure white space follows the digit.
    cur.ReadLine();
    if (!ParsePAMHeader(cur, h, error)) return false;
  } else if (!ParseClassicHeader(cur, h, error)) {
    return false;
  }
  if (h.Width <= 0 || h.Height <= 0) {
    error = "invalid image size " + std::to_string(h.Width) + " x " + std::to_string(h.Height);
    return false;
  }
  if (!ImageSizeAllowed(h.Width, h.Height)) {
    error = "image size " + std::to_string(h.Width) + " x " + std::to_string(h.Height) + " exceeds the limit of " +
            std::to_string(kMaxImagePixels) + " pixels";
    return false;
  }
  if (h.MaxVal < 1 || h.MaxVal > 65535) {
    error = "maxval " + std::to_string(h.MaxVal) + " outside 1..65535";
    return false;
  }
  // The raster starts where parsing stopped. For raw forms that is after the single white-space
  // byte, for plain forms after the last number, and for PAM after the ENDHDR line.
  h.DataOffset = cur.Pos();
  std::optional<int64_t> needed = MinimumRasterBytes(h);
  const int64_t left = int64_t(size - h.DataOffset);
  if (!needed || *needed > left) {
    error = "truncated pixel data: " + (needed ? std::to_string(*needed) : std::string("too many")) +
            " bytes expected, " + std::to_string(left) + " found";
    return false;
  }
  return true;
}

}  // namespace murolux::pnm
