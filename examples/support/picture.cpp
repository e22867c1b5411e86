#include "support/picture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>

namespace qev::examples {
namespace {

using namespace std::string_view_literals;

std::string bigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string littleEndian16(size_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8)};
}

uint32_t crc32(std::string_view bytes) {
  constexpr uint32_t kPolynomial = 0xEDB88320;
  uint32_t crc = ~0u;
  for (const char byte : bytes) {
    crc ^= static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
    }
  }
  return ~crc;
}

uint32_t adler32(std::string_view bytes) {
  constexpr uint32_t kModulus = 65521;
  uint32_t low = 1;
  uint32_t high = 0;
  for (const char byte : bytes) {
    low = (low + static_cast<uint8_t>(byte)) % kModulus;
    high = (high + low) % kModulus;
  }
  return high << 16 | low;
}

// A zlib stream of stored blocks.
std::string zlibStream(std::string_view bytes) {
  constexpr size_t kBlockLimit = 0xFFFF;
  std::string stream = "\x78\x01";
  for (size_t offset = 0; offset < bytes.size(); offset += kBlockLimit) {
    const std::string_view block = bytes.substr(offset, kBlockLimit);
    const bool isLast = offset + block.size() == bytes.size();
    stream += static_cast<char>(isLast);
    stream += littleEndian16(block.size()) + littleEndian16(~block.size());
    stream += block;
  }
  return stream + bigEndian32(adler32(bytes));
}

std::string pngChunk(const std::string& type, const std::string& data) {
  return bigEndian32(data.size()) + type + data + bigEndian32(crc32(type + data));
}

}  // namespace

Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

void Picture::setPixel(int x, int y, Color color) {
  if (x >= 0 && x < width_ && y >= 0 && y < height_) {
    pixels_[y * width_ + x] = color;
  }
}

void Picture::drawLine(int x0, int y0, int x1, int y1, Color color) {
  const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
  for (int step = 0; step <= steps; ++step) {
    const double along = static_cast<double>(step) / steps;
    setPixel(static_cast<int>(std::lround(std::lerp(x0, x1, along))),
             static_cast<int>(std::lround(std::lerp(y0, y1, along))), color);
  }
}

void Picture::drawBox(int left, int top, int width, int height, Color color) {
  const int right = left + width - 1;
  const int bottom = top + height - 1;
  drawLine(left, top, right, top, color);
  drawLine(left, bottom, right, bottom, color);
  drawLine(left, top, left, bottom, color);
  drawLine(right, top, right, bottom, color);
}

void Picture::drawDot(int x, int y, int radius, Color color) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if (dx * dx + dy * dy <= radius * radius) {
        setPixel(x + dx, y + dy, color);
      }
    }
  }
}

bool Picture::save(const std::string& path) const {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1A\n";
  constexpr std::string_view kEightBitColor = "\x08\x02\0\0\0"sv;
  constexpr char kUnfilteredRow = 0;

  std::string rows;
  for (int y = 0; y < height_; ++y) {
    rows += kUnfilteredRow;
    rows.append(reinterpret_cast<const char*>(&pixels_[y * width_]), width_ * sizeof(Color));
  }
  const std::string header =
      bigEndian32(width_) + bigEndian32(height_) + std::string(kEightBitColor);

  std::ofstream file(path, std::ios::binary);
  file << kSignature << pngChunk("IHDR", header) << pngChunk("IDAT", zlibStream(rows))
       << pngChunk("IEND", "");
  file.close();
  return !file.fail();
}

}  // namespace qev::examples
