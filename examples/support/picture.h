// A colour picture that an example can draw on and save for a person to look at.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qev::examples {

struct Color {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  bool operator==(const Color&) const = default;
};

// Whatever is drawn outside the picture is dropped.
class Picture {
 public:
  Picture(int width, int height);

  void setPixel(int x, int y, Color color);
  void drawLine(int x0, int y0, int x1, int y1, Color color);
  void drawBox(int left, int top, int width, int height, Color color);
  void drawDot(int x, int y, int radius, Color color);

  // Writes an uncompressed PNG file. Returns false if that fails.
  [[nodiscard]] bool save(const std::string& path) const;

 private:
  int width_;
  int height_;
  std::vector<Color> pixels_;
};

}  // namespace qev::examples
