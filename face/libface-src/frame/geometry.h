#pragma once

namespace qev::face {

struct Point {
  float x;
  float y;
};

struct Rect {
  float x;
  float y;
  float width;
  float height;
};

}  // namespace qev::face
