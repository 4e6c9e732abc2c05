// Renders the program icon, a gold coin bearing an embossed 'T', and writes it
// as one PNG per size for the freedesktop icon theme and as a Windows ICO whose
// entries are PNG images. It is run by hand when the artwork changes; the
// outputs live in assets/ and the build only copies them.
//
// Usage: make_icon <assets-dir>
//   writes <assets-dir>/Tovrel.ico and
//          <assets-dir>/icons/hicolor/<N>x<N>/apps/tovrel.png for every size.
//
// The coin is drawn analytically: a height field (rounded rim, field, inner
// ring, bead circle, the letter) is lit from the upper left and every pixel
// averages many sub-samples, in linear light, for smooth edges.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::array<int, 7> icon_sizes{16, 24, 32, 48, 64, 128, 256};

struct Vec3 {
  double x;
  double y;
  double z;
};

Vec3 normalized(Vec3 v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

double smoothstep(double edge0, double edge1, double value) {
  const double t = clamp01((value - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}

double srgb_to_linear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double linear_to_srgb(double c) {
  c = clamp01(c);
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// How much detail a size can carry: fine relief turns to mud below 32 px.
struct Detail {
  bool has_inner_ring;
  bool has_beads;
  bool has_serifs;
  double stroke;    // half width of the letter's strokes, in coin radii
  double contrast;  // how much brighter the raised letter is than the field
};

Detail detail_for(int size) {
  if (size <= 24) return {false, false, false, 0.14, 0.42};
  if (size <= 32) return {true, false, false, 0.12, 0.32};
  if (size <= 64) return {true, false, true, 0.10, 0.24};
  return {true, true, true, 0.09, 0.16};
}

// Signed distance to an axis-aligned box with rounded corners.
double box_distance(double u, double v, double center_u, double center_v, double half_u,
                    double half_v, double corner) {
  const double du = std::abs(u - center_u) - (half_u - corner);
  const double dv = std::abs(v - center_v) - (half_v - corner);
  const double outside = std::hypot(std::max(du, 0.0), std::max(dv, 0.0));
  return outside + std::min(std::max(du, dv), 0.0) - corner;
}

// Union that leaves a small fillet where two strokes meet, as a die cutter would.
double smooth_union(double a, double b, double radius) {
  const double h = clamp01(0.5 + 0.5 * (b - a) / radius);
  return b + (a - b) * h - radius * h * (1.0 - h);
}

// Signed distance to the letter 'T' (negative inside); v grows downwards.
double letter_distance(double u, double v, const Detail& detail) {
  const double s = detail.stroke;
  double d = box_distance(u, v, 0.0, -0.30, 0.36, s, 0.03);
  d = smooth_union(d, box_distance(u, v, 0.0, 0.06, s, 0.36, 0.03), 0.04);
  if (detail.has_serifs) {
    d = smooth_union(d, box_distance(u, v, -0.32, -0.24, 0.045, 0.13, 0.02), 0.03);
    d = smooth_union(d, box_distance(u, v, 0.32, -0.24, 0.045, 0.13, 0.02), 0.03);
    d = smooth_union(d, box_distance(u, v, 0.0, 0.41, 0.17, 0.04, 0.02), 0.04);
  }
  return d;
}

// Radii of the coin's rings, in coin radii.
constexpr double rim_outer_bevel = 0.94;
constexpr double rim_inner_edge = 0.87;
constexpr double field_edge = 0.83;
constexpr double ring_radius = 0.70;
constexpr double bead_radius = 0.765;
constexpr int bead_count = 44;

constexpr double rim_height = 0.06;
constexpr double field_height = 0.015;
constexpr double letter_height = 0.035;

// Height of the relief at (u, v), in coin radii; the coin's edge is r = 1.
// The bevel widths grow at small sizes so that each slope covers about a pixel.
double relief_height(double u, double v, const Detail& detail, double pixel) {
  const double r = std::hypot(u, v);
  double h = 0.0;
  if (r >= rim_outer_bevel) {
    // A quarter-round edge.
    const double t = (r - rim_outer_bevel) / (1.0 - rim_outer_bevel);
    h = rim_height * std::sqrt(std::max(0.0, 1.0 - t * t));
  } else if (r >= rim_inner_edge) {
    h = rim_height;
  } else if (r >= field_edge) {
    h = field_height + (rim_height - field_height) * smoothstep(field_edge, rim_inner_edge, r);
  } else {
    // A shallow dish: the field rises a little towards the rim.
    h = field_height * (0.6 + 0.4 * (r / field_edge) * (r / field_edge));
  }
  if (detail.has_inner_ring) {
    const double half_width = std::max(0.022, 0.9 * pixel);
    const double t = (r - ring_radius) / half_width;
    if (std::abs(t) < 1.0) h += 0.018 * std::sqrt(1.0 - t * t);
  }
  if (detail.has_beads) {
    const double step = 2.0 * std::numbers::pi / bead_count;
    const double angle = std::atan2(v, u);
    const double nearest = std::round(angle / step) * step;
    const double du = u - bead_radius * std::cos(nearest);
    const double dv = v - bead_radius * std::sin(nearest);
    const double t = std::hypot(du, dv) / 0.02;
    if (t < 1.0) h += 0.016 * std::sqrt(1.0 - t * t);
  }
  if (r < field_edge) {
    const double bevel = std::max(0.045, 1.2 * pixel);
    h += letter_height * smoothstep(0.0, bevel, -letter_distance(u, v, detail));
  }
  return h;
}

// Raised parts (letter, ring, beads, rim top) are polished; the sunken field is
// a shade deeper, which keeps the letter readable where its bevels blur away.
double relief_tone(double u, double v, double height, const Detail& detail) {
  const double r = std::hypot(u, v);
  if (r >= field_edge) return -0.10;  // the rim is darker than the face
  const double raised = smoothstep(field_height * 1.1, field_height + letter_height * 0.6, height);
  return -0.06 - 0.5 * (detail.contrast - 0.16) + detail.contrast * raised;
}

struct LinearColor {
  double r;
  double g;
  double b;
};

// The gold ramp from deep shadow to highlight, given in sRGB.
LinearColor gold(double tone) {
  struct Stop {
    double at;
    double r;
    double g;
    double b;
  };
  constexpr std::array<Stop, 6> stops{{
      {0.00, 78, 42, 6},
      {0.25, 150, 96, 18},
      {0.50, 212, 156, 40},
      {0.70, 240, 196, 78},
      {0.86, 252, 226, 138},
      {1.00, 255, 248, 212},
  }};
  tone = clamp01(tone);
  std::size_t i = 1;
  while (i + 1 < stops.size() && tone > stops[i].at) ++i;
  const Stop& a = stops[i - 1];
  const Stop& b = stops[i];
  const double t = (tone - a.at) / (b.at - a.at);
  auto channel = [t](double from, double to) {
    return srgb_to_linear((from + (to - from) * t) / 255.0);
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// Colour of the coin's surface at (u, v), in linear light.
LinearColor shade(double u, double v, const Detail& detail, double pixel) {
  const double e = 1e-3;
  const double h = relief_height(u, v, detail, pixel);
  const double dh_du =
      (relief_height(u + e, v, detail, pixel) - relief_height(u - e, v, detail, pixel)) / (2 * e);
  const double dh_dv =
      (relief_height(u, v + e, detail, pixel) - relief_height(u, v - e, detail, pixel)) / (2 * e);
  const Vec3 normal = normalized({-dh_du, -dh_dv, 1.0});

  const Vec3 light = normalized({-0.5, -0.65, 0.62});
  const Vec3 halfway = normalized({light.x, light.y, light.z + 1.0});

  // A broad radial gradient: bright towards the upper left, warm and deep at
  // the lower right.
  const double glow = 1.0 - std::hypot(u + 0.38, v + 0.45) / 1.75;
  double tone = 0.42 + 0.42 * glow;
  tone += 0.85 * (dot(normal, light) - light.z);
  tone += relief_tone(u, v, h, detail);

  // A soft sheen across the face, as on polished metal.
  const double across = (u - v) * 0.7071;
  tone += 0.07 * std::exp(-across * across / 0.02) * clamp01(1.0 - std::hypot(u, v));

  LinearColor color = gold(tone);
  const double specular = std::pow(std::max(0.0, dot(normal, halfway)), 48.0);
  const double slope = 1.0 - normal.z;  // flat areas take no glint
  const double glint = 0.9 * specular * smoothstep(0.01, 0.08, slope);
  color.r += glint;
  color.g += glint * 0.95;
  color.b += glint * 0.75;

  // A thin dark line along the very edge keeps the coin apart from light and
  // gold-coloured backgrounds.
  const double outline = std::max(0.012, 0.7 * pixel);
  const double edge = smoothstep(1.0 - outline, 1.0, std::hypot(u, v));
  const double darken = 1.0 - 0.55 * edge;
  return {color.r * darken, color.g * darken, color.b * darken};
}

struct Rgba {
  double r;  // premultiplied, linear light
  double g;
  double b;
  double a;
};

// Renders the icon at size x size; rows top to bottom, 8-bit sRGB RGBA.
std::vector<std::uint8_t> render(int size) {
  const Detail detail = detail_for(size);
  const bool has_shadow = size >= 48;
  const double half = size / 2.0;
  const double margin = has_shadow ? size * 0.045 : 0.5;
  const double radius = half - margin;
  const double center_u = half;
  const double center_v = has_shadow ? half - size * 0.012 : half;
  const double shadow_offset = size * 0.03;
  const double pixel = 1.0 / radius;  // one pixel in coin radii
  const int samples = size <= 32 ? 16 : 8;

  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
                                   4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgba coin{0, 0, 0, 0};
      double shadow = 0.0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const double px = x + (sx + 0.5) / samples;
          const double py = y + (sy + 0.5) / samples;
          const double u = (px - center_u) / radius;
          const double v = (py - center_v) / radius;
          if (u * u + v * v <= 1.0) {
            const LinearColor c = shade(u, v, detail, pixel);
            coin.r += c.r;
            coin.g += c.g;
            coin.b += c.b;
            coin.a += 1.0;
          }
          if (has_shadow) {
            const double d = std::hypot(u, (py - center_v - shadow_offset) / radius);
            shadow += 0.38 * (1.0 - smoothstep(0.93, 1.06, d));
          }
        }
      }
      const double n = samples * samples;
      coin = {coin.r / n, coin.g / n, coin.b / n, coin.a / n};
      shadow /= n;
      // The coin over its shadow; the shadow is black, so it only adds alpha.
      const double alpha = coin.a + shadow * (1.0 - coin.a);
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                              static_cast<std::size_t>(x)) *
                             4;
      auto to_byte = [](double value) {
        return static_cast<std::uint8_t>(std::lround(clamp01(value) * 255.0));
      };
      if (alpha > 0.0) {
        pixels[at + 0] = to_byte(linear_to_srgb(coin.r / alpha));
        pixels[at + 1] = to_byte(linear_to_srgb(coin.g / alpha));
        pixels[at + 2] = to_byte(linear_to_srgb(coin.b / alpha));
      }
      pixels[at + 3] = to_byte(alpha);
    }
  }
  return pixels;
}

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_u16_le(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32_le(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put_u16_le(out, value & 0xFFFFu);
  put_u16_le(out, value >> 16);
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5],
               const std::vector<std::uint8_t>& data) {
  put_u32_be(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(data.size() + 4));
  put_u32_be(out, static_cast<std::uint32_t>(crc));
}

// Encodes 8-bit RGBA rows as a PNG file; empty when zlib fails.
std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& pixels, int size) {
  const auto width = static_cast<std::size_t>(size);
  // Filter type 1 (difference to the left pixel) suits smooth gradients.
  std::vector<std::uint8_t> raw;
  raw.reserve((width * 4 + 1) * width);
  for (std::size_t y = 0; y < width; ++y) {
    raw.push_back(1);
    const std::uint8_t* row = pixels.data() + y * width * 4;
    for (std::size_t i = 0; i < width * 4; ++i) {
      const std::uint8_t left = i >= 4 ? row[i - 4] : 0;
      raw.push_back(static_cast<std::uint8_t>(row[i] - left));
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return {};
  packed.resize(packed_size);

  std::vector<std::uint8_t> header;
  put_u32_be(header, static_cast<std::uint32_t>(size));
  put_u32_be(header, static_cast<std::uint32_t>(size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtering, no interlace

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", {});
  return png;
}

// An ICO file: ICONDIR, one ICONDIRENTRY per image, then the PNG payloads.
std::vector<std::uint8_t> build_ico(const std::vector<std::vector<std::uint8_t>>& pngs) {
  std::vector<std::uint8_t> ico;
  put_u16_le(ico, 0);  // reserved
  put_u16_le(ico, 1);  // type: icon
  put_u16_le(ico, static_cast<std::uint32_t>(pngs.size()));
  auto offset = static_cast<std::uint32_t>(6 + 16 * pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const int size = icon_sizes[i];
    const auto side = static_cast<std::uint8_t>(size >= 256 ? 0 : size);  // 0 stands for 256
    ico.push_back(side);
    ico.push_back(side);
    ico.push_back(0);     // no palette
    ico.push_back(0);     // reserved
    put_u16_le(ico, 1);   // colour planes
    put_u16_le(ico, 32);  // bits per pixel
    put_u32_le(ico, static_cast<std::uint32_t>(pngs[i].size()));
    put_u32_le(ico, offset);
    offset += static_cast<std::uint32_t>(pngs[i].size());
  }
  for (const auto& png : pngs) ico.insert(ico.end(), png.begin(), png.end());
  return ico;
}

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon <assets-dir>\n");
    return 2;
  }
  const std::filesystem::path assets = argv[1];
  std::vector<std::vector<std::uint8_t>> pngs;
  for (const int size : icon_sizes) {
    std::vector<std::uint8_t> png = encode_png(render(size), size);
    if (png.empty()) {
      std::fprintf(stderr, "make_icon: compressing the %d px image failed\n", size);
      return 1;
    }
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const auto path = assets / "icons" / "hicolor" / folder / "apps" / "tovrel.png";
    if (!write_file(path, png)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
      return 1;
    }
    pngs.push_back(std::move(png));
  }
  const auto ico_path = assets / "Tovrel.ico";
  if (!write_file(ico_path, build_ico(pngs))) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", ico_path.c_str());
    return 1;
  }
  return 0;
}
