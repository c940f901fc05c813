// Plain records of a BoardStation design directory, one per command or file
// line kind, named after the fields they hold. Words are kept as the codes
// the keyword tables give them (0 for a word a table lacks). Geometry-file
// numbers are kept as written, in the unit of the geometry's page command;
// components- and traces-file numbers are divided by their file's unit
// divisor. A new record has empty texts, zero numbers, false flags and empty
// lists; copies are deep.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geometry/qePoint.h"

namespace qeLibrary {

// ---- geometry file

struct stADD_MBS {
  std::string name;
  double x = 0, y = 0;
  std::string pinName;
  int32_t orientation = 0;
  int32_t angle = 0;
  bool mirrored = false;
  int32_t sixthArg = 1, seventhArg = 1;
  std::string eighthArg, ninthArg;
};

struct stARC_MBS {
  std::string layer;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  double width = 0;
  bool center = false, radius = false, fitArc = false;
};

struct stCIR_MBS {
  std::string layer;
  double x = 0, y = 0, diameter = 0, width = 0;
  bool isRadius = false;
};

struct stPATH_MBS {
  std::string layer;
  double width = 0;
  std::vector<qePoint> points;
};

struct stPOLY_MBS {
  std::string layer;
  std::vector<qePoint> points;
};

struct stTEXT_MBS {
  std::string layer, text;
  double x = 0, y = 0, height = 0;
  int32_t justification = 0;
  int32_t rotation = 0;
  double ratio = 1.0;
  double strokeWidth = static_cast<double>(0.01f);
  std::string font = "std";
  std::string style = "none";
  double value12 = 0, value13 = 0;
  bool vertical = false, notMirrored = false, rightReading = true;
};

// The settings of the last dimension template, copied into every dimension;
// setting k of the command is member sk.
struct stDimTemplateMBS {
  int32_t s1 = 1;
  std::string s2 = "@auto";
  int32_t s3 = 1;
  double s4 = 1.0, s5 = 1.0;
  int32_t s6 = 1;
  std::string s7 = "@auto";
  int32_t s8 = 1;
  double s9 = 1.0, s10 = 1.0;
  std::string s11 = "@off";
  double s12 = 0, s13 = 0;
  int32_t s14 = 2;
  double s15 = static_cast<double>(0.1f);
  std::string s16;
  bool s17 = true;
  double s18 = static_cast<double>(0.15f);
  std::string s19, s20;
  double s21 = 1.0, s22 = static_cast<double>(0.01f);
  std::string s23 = "std";
  double s24 = 0;
  int32_t s25 = 0, s26 = 0, s27 = 0;
  bool s28 = true, s29 = false, s30 = false;
};

struct stDIM_MBS {
  int32_t layer = 0;
  int32_t kind = 0;
  qePoint from, to;
  double textX = 0, textY = 0;
  std::string label;
  bool clearanceCheck = false;
  std::vector<qePoint> points;
  stDimTemplateMBS dimTemplate;
};

struct stATTR_MBS {
  int32_t code = 0;
  std::string name, value;
  bool mark = false, scale = false;
  std::vector<qePoint> points;
};

struct stGEO_MBS {
  int32_t command = 0;
  std::string name;
  bool replace = true;
  std::string defaultPadstack;
  double pageX = 0, pageY = 0, pageZ = 0;
  int32_t pageUnit = 0;
  double pageA = 0, pageB = 0;
  std::vector<stADD_MBS> adds;
  std::vector<stARC_MBS> arcs;
  std::vector<stCIR_MBS> circles;
  std::vector<stPATH_MBS> paths;
  std::vector<stPOLY_MBS> polygons;
  std::vector<stTEXT_MBS> texts;
  std::vector<stDIM_MBS> dimensions;
  std::vector<stATTR_MBS> attributes;
};

// ---- technology file

struct stPHYLAY_MBS {
  int32_t number = 0;
  std::vector<std::string> words;
};

struct stPINRULE_MBS {
  std::string padstack, fromLayer, toLayer;
  int32_t side = 0;
};

struct stVIARULE_MBS {
  std::string padstack, fromLayer, toLayer;
};

// ---- components file

struct stREF_MBS {
  int32_t unit = 0;
  double x = 0, y = 0;
  int32_t rotation = 0;
  int32_t justification = 0;
  double height = 0, width = 0, strokeWidth = 0;
  std::string font;
  bool mirrored = false;
  std::string layer;
};

struct stCMP_MBS {
  std::string reference, partNumber, symbol, geometry;
  double x = 0, y = 0;
  int32_t side = 0;
  int32_t rotation = 0;
  bool placed = false;
  std::vector<stREF_MBS> refLocations;
  std::map<std::string, std::string> properties;
};

// ---- nets file

struct stNET_MBS {
  std::string name, netType;
};

// ---- traces file

struct stXRF_MBS {
  int32_t number = 0;
  std::string name;
  bool powerPlane = false;
  std::string powerNet;
  bool used = false, top = false, bottom = false;
  std::string description;
};

struct stTTT_MBS {
  int32_t first = 0;
  double value = 0;
  int32_t third = 0, fourth = 0, fifth = 0;
};

struct stTET_MBS {
  std::string line;
};

struct stGUI_MBS {
  double x1 = 0, y1 = 0;
  int32_t layer1 = 0;
  double x2 = 0, y2 = 0;
  int32_t layer2 = 0;
  std::string netName;  // of the "# NET" comment above it; empty before any
};

struct stPRP_MBS {
  std::string name, value;
};

struct stSEG_MBS {
  double x = 0, y = 0;
  int32_t layer = 0;
  double width = 0;
  std::string widthText, extra;
  std::vector<stPRP_MBS> properties;
};

struct stWIR_MBS {
  std::string netName;
  int32_t kind = 0;
  int32_t segmentCount = 0;
  double x1 = 0, y1 = 0;
  int32_t layer1 = 0;
  double x2 = 0, y2 = 0;
  int32_t layer2 = 0;
  std::vector<stSEG_MBS> segments;
};

struct stTTI_MBS {
  double x = 0, y = 0;
  int32_t value3 = 0, code = 0, value4 = 0;
  double x2 = 0, y2 = 0;
  int32_t value7 = 0;
};

struct stARE_MBS {
  int32_t kind = 0;
  std::string netName, layerName, fillWord;
  int32_t vertexCount = 0;
  double width = 0;
  int32_t number6 = 0;
  bool hasTies = false;
  int32_t tieCount = 0;
  std::vector<qePoint> points;
  std::vector<stTTI_MBS> ties;
};

struct stISL_MBS {
  int32_t kind = 0;
  int32_t vertexCount = 0;
  std::vector<qePoint> points;
};

struct stFIL_MBS {
  std::string netName, layerName;
  int32_t fillKind = 0;
  int32_t vertexCount = 0, areaCount = 0, islandCount = 0;
  int32_t number7 = 0, number8 = 0;
  double width = 0, number10 = 0;
  int32_t number11 = 0, number12 = 0;
  bool hatched = false;
  double hatch1 = 0, hatch2 = 0, hatch3 = 0, hatch4 = 0;
  bool flag = false;
  std::string text1, text2, text3;
  std::vector<qePoint> outline;
  std::vector<stARE_MBS> areas, areasS;
  std::vector<stISL_MBS> islands, islandsS;
};

}  // namespace qeLibrary
