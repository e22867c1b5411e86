// "PART" and "ALLP" models: the part detectors, the check of four parts, and the shapes of 55.
#pragma once

#include <string>
#include <vector>

#include "support/blob_writer.h"
#include "support/classifier_specs.h"
#include "support/drawing.h"

namespace qev::face::test {

inline constexpr int32_t kMainIds[] = {60, 61, 38, 62};
int32_t idOfSlot(int32_t slot);  // among all parts

struct PartSpec {
  int32_t id = 0;
  PoseBounds poses = {};
  Position pointMin = {-1, -1};
  Position pointRange = {3, 3};
  Position anchor = {0.5f, 0.5f};
  int32_t searchX = 0;
  int32_t searchY = 0;
  int32_t searchWidth = 0;
  int32_t searchHeight = 0;
  float firstScale = 1;
  float scaleFactor = 0.5f;
  float lastScale = 1;
  TreeSpec cascade = {};
  CurveSpec curve = {};
};

struct PartModelSpec {
  std::string kind = "PART";
  int32_t windowWidth = 16;
  int32_t windowHeight = 16;
  Position offset = {0, 0};
  Position scale = {1, 1};
  std::vector<float> poseCentres = {};
  float poseHalfWidth = 0;
  std::vector<PartSpec> parts = {};

  Blob toBlob() const;
};

// A part that is found at this fraction of a 16 x 16 window, whatever that shows.
PartSpec pinnedPart(int32_t id, Position point, int32_t score = 1);

// Finds the main parts of a drawn face whose box and roll are roughly known, and a mouth below its
// chin as well. Trained on first use.
const PartModelSpec& trainedParts();
inline constexpr float kPartWindowPixel = 4.4f;  // in units of the reference frame

// Finds the points of `outlineOf`, each at a fixed offset from one of the main parts.
PartModelSpec trainedAllParts();
std::vector<Position> outlineOf(const FaceLook& look);  // units of the reference frame

struct CheckSpec {
  struct Component {
    std::vector<float> mean;
    std::vector<float> precision;
    float constant = 0;
  };

  std::string format = "CHK2";
  int32_t dimension = 10;
  float threshold = 0;
  std::vector<Component> components = {};

  Blob toBlob() const;
};

// Accepts drawn faces of the usual proportions with a roll of up to 0.7.
CheckSpec drawnFaceCheck();

struct ShapeSpec {
  struct Pose {
    float yawMin = -1;
    float yawMax = 1;
    std::vector<Position> mean = {};
    std::vector<std::vector<Position>> modes = {};
    std::vector<float> limits = {};
  };

  std::vector<Pose> poses = {};

  Blob toBlob() const;
};

// The usual outline, with random modes that neither move, turn nor scale it, or its first 44
// points.
ShapeSpec drawnFaceShapes(int32_t modeCount = 30);

}  // namespace qev::face::test
